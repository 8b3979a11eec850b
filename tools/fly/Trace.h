// trace.csv: one row per frame of a flight, the flight model's true values
// beside every published dataref (a column each, empty while unpublished).
#pragma once
#include <fstream>
#include <string>

#include "simhost/Host.h"
#include "tools/scenario/State.h"

namespace fly {

class Trace {
public:
    // Opens the file and writes the header row.
    explicit Trace(const std::string& path);
    // Every row so far was written.
    bool good() const { return out_.good(); }
    void row(simhost::Host& host, const scenario::State& s);

private:
    std::ofstream out_;
};

}  // namespace fly
