// trace.csv: one row per frame of a flight, the flight model's true values
// beside every published dataref (a column each, empty while unpublished),
// led by the rows of the frames while the aircraft was held before it.
#pragma once
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "simhost/Host.h"
#include "tools/scenario/State.h"

namespace fly {

class Trace {
public:
    // The file is written from the flight's first row on.
    explicit Trace(std::string path) : path_(std::move(path)) {}
    // Every row so far was written.
    bool good() const { return out_.good(); }
    // A frame before the flight's, the aircraft held: its row comes before
    // the flight's first, its time counted back from that row's (negative).
    void heldRow(simhost::Host& host, const scenario::State& s);
    // A frame of the flight, at the flight's time; the first opens the file
    // with the header and the held frames' rows.
    void row(simhost::Host& host, const scenario::State& s);

private:
    // The row's fields after its time, each led by its comma.
    static std::string fields(simhost::Host& host, const scenario::State& s);

    std::string path_;
    std::ofstream out_;
    bool opened_ = false;
    // The held frames' rows: the host's time and the fields.
    std::vector<std::pair<double, std::string>> held_;
};

}  // namespace fly
