// Mesa's OSMesa, loaded at the first GL call rather than at every start of a
// host executable (with the LLVM it brings, loading costs a process about
// 170 ms). Internal to simhost/.
#pragma once

namespace simhost::detail {

// A function of the loaded library; nullptr (and a fault recorded once) when
// the library cannot be loaded or lacks it.
void* mesaFunction(const char* name);

}  // namespace simhost::detail
