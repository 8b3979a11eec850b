// Condition texts of aircraft profiles, which come from downloaded files: the
// rewriting of references and the compilation never crash, hang or leak, and
// a result is either met or carries an error, never both. The first byte of
// the input chooses whether an analysis tree is set (its text values hold
// references of their own, which the rewriting must keep finite).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AllDref.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"
#include "rules/ConditionCheck.h"
#include "simhost/Host.h"

namespace {

const nlohmann::ordered_json& analysisTree() {
    static const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(R"({
        "app": {"checkHeight": {"name": "VISUAL", "height": 500}},
        "touchdown_combined": {"elevation": 1400.0, "fpm_agl": -180},
        "rollout": {"go_around": false, "pitch": {"max": null}},
        "loop": "$analysis.loop",
        "growing": "$analysis.growing + $analysis.growing",
        "dataref": "$sim/flightmodel/position/y_agl",
        "quote": "it's"
    })");
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    simhost::Host& host = simhost::Host::instance();
    host.defineDataRef("sim/flightmodel/position/y_agl", 2);
    host.set("sim/flightmodel/position/y_agl", 120.5);
    host.defineDataRef("kelvo/glideward/position/altitude_msl_ft", 2);
    host.set("kelvo/glideward/position/altitude_msl_ft", 1500.0);
    host.defineDataRef("test/array", 8, false, 3);
    host.set("test/array", std::vector<float>{1.5f, 2.5f, 3.5f});
    host.defineDataRef("test/text", 32, false, 4);
    host.setBytes("test/text", {'A', 'B', 'C', 'D'});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool withTree = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    AllDref sample;  // a fresh one: it learns every name asked for
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    if (withTree) condition.setAnalysisTree(analysisTree());
    const bool evaluated = condition.setCondition(text);
    GW_FUZZ_CHECK(condition.getCondition() == text, "the condition text was not kept");
    const ConditionResult result = condition.isMet();
    GW_FUZZ_CHECK(!(result.error && result.met), "met with the error %s", result.error->c_str());
    GW_FUZZ_CHECK(evaluated == !result.error, "setCondition said %d, the evaluation %s", evaluated,
                  result.error ? result.error->c_str() : "no error");

    gwfuzz::forgetInput();
    return 0;
}
