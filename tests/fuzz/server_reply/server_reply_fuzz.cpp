// A virtual airline's replies to a report upload, through the upload's
// completion: any reply is taken or refused, never a crash; a taken one is
// exactly the server's object, within a reply's limits, with "received" a
// text and "reason" absent or a text, and a refused one leaves the report
// "pending".
#include <boost/uuid/random_generator.hpp>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/Recorder.h"
#include "analysis/Report.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/support/AnswerOracle.h"
#include "fuzz/support/FuzzSimulator.h"

namespace {

using nlohmann::ordered_json;

// The reply as the report should hold it, or nothing when it is refused.
std::optional<ordered_json> expectedState(const std::string& text) {
    const std::optional<ordered_json> document = gwfuzz::documentWithin(text, answerlimits::serverReply);
    if (!document) return std::nullopt;
    const ordered_json& reply = *document;
    if (!reply.is_object()) return std::nullopt;
    const auto received = reply.find("received");
    const auto reason = reply.find("reason");
    if (received == reply.end() || !received->is_string()) return std::nullopt;
    if (reason != reply.end() && !reason->is_string()) return std::nullopt;
    return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gwfuzz::simulatorFolder();
    Recorder* recorder = Recorder::Instance();
    // The one listed report, its upload waiting for the reply.
    static const boost::uuids::uuid id = boost::uuids::random_generator()();
    const ordered_json pending = {{"received", "pending"}};
    {
        Report report;
        report.analysis.id = id;
        report.serverStatus = pending;
        std::lock_guard<std::mutex> lock(recorder->reportsLock);
        recorder->finishedReports.push_back(report);
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    Report::processServerResponse(id, std::optional<std::string>(text));

    GW_FUZZ_CHECK(recorder->reportCount() == 1, "the list changed");
    std::optional<ordered_json> state;
    recorder->withReport(id, [&](const Report& report) { state = report.serverStatus; });
    GW_FUZZ_CHECK(state.has_value(), "the upload state was lost");
    const std::optional<ordered_json> expected = expectedState(text);
    if (expected) {
        GW_FUZZ_CHECK(*state == *expected, "the reply was not taken as the server wrote it: %s", text.c_str());
    } else {
        GW_FUZZ_CHECK(*state == pending, "a refused reply changed the state: %s", text.c_str());
    }
    gwfuzz::forgetInput();
    return 0;
}
