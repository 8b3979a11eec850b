// The names of the datarefs the plug-in publishes, in its order: the columns
// of trace.csv after the true values.
#pragma once
#include <string>
#include <vector>

namespace fly {

const std::vector<std::string>& publishedDataRefNames();

}  // namespace fly
