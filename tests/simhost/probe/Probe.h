// The probe plug-in's side of the conversation with the host tests: messages a
// test sends through XPluginReceiveMessage and the data they carry.
#pragma once
#include <cstdint>

namespace probe {

// param: std::int64_t* that receives the probe's UTC clock (core/Clock), in µs.
constexpr int kReadClock = 0x7E000001;
// A worker thread of the probe makes SDK calls and logs; joined before returning.
constexpr int kCallFromWorker = 0x7E000002;
// param: const char* signature; the probe sends kHello to that plug-in.
constexpr int kSendHello = 0x7E000003;
// Logs "hello from <sender's ID>".
constexpr int kHello = 0x7E000004;
// XPluginStop leaves the command handler and the menu registered.
constexpr int kLeakAtStop = 0x7E000005;

}  // namespace probe
