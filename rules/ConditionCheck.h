// One condition of the rule language and the state of its evaluations. A
// condition is a text over dataref values ("$sim/..."), analysis values
// ("$analysis.app.checkHeight.name") and shortcuts ("$.vis_app"); its references
// are rewritten into literal values and the result is compiled and evaluated.
// A text starting with "#" is a marker of a moment on a recorded tape.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Clock.h"

class AllDref;
namespace gw {
class PreparedExpression;
}

struct ConditionResult {
    std::optional<std::string> error;
    bool met = false;
};

// What a reader of profile records does with the condition texts it reads.
class ConditionReading {
public:
    // Scoped, so that a mode never passes for a bool.
    enum class Mode {
        evaluated,  // stored and evaluated once (setCondition)
        skipped,    // left as they are
        prepared,   // stored and made ready, to be evaluated later (prepareCondition)
    };
    static constexpr Mode evaluated = Mode::evaluated;
    static constexpr Mode skipped = Mode::skipped;
    static constexpr Mode prepared = Mode::prepared;
    // A mode alone is a whole reading: implicit.
    ConditionReading(Mode mode) : mode(mode) {}
    // Prepared, until `stopRequested` says otherwise: the readers ask it
    // before each condition they make ready and before each record with
    // conditions, and end the reading once it is true.
    explicit ConditionReading(const std::function<bool()>& stopRequested)
        : mode(prepared), stopRequested(&stopRequested) {}

    const Mode mode;
    bool stopped() const { return stopRequested && (*stopRequested)(); }

private:
    const std::function<bool()>* stopRequested = nullptr;
};

class ConditionCheck {
public:
    // Sources: the recorder's live snapshot.
    ConditionCheck();
    explicit ConditionCheck(const std::string& text);

    std::string getCondition() const { return condition; }
    // Stores the text and evaluates it once; false when that evaluation failed.
    bool setCondition(const std::string& text);
    // Stores the text without evaluating it, and makes ahead what its
    // evaluation will need, reading no dataref and logging nothing: the plan
    // of its rewriting and its compiled expression. For a reader off the
    // simulator thread: the first isMet() afterwards gives what setCondition
    // would have given, and compiles nothing where the text's values cannot
    // change its form.
    void prepareCondition(const std::string& text);
    ConditionResult isMet();
    // Evaluates against `sample` in place of the condition's own sources,
    // which stay as they were.
    ConditionResult isMetOn(AllDref& sample);
    // The same with a previous, a current and a next sample.
    ConditionResult isMetOn(AllDref& previous, AllDref& current, AllDref& next);
    bool isLiveCapable() const { return liveCapable; }

    void setDrefSource(AllDref* sample);
    void setDrefSource(AllDref* previous, AllDref* current, AllDref* next);

    // The analysis of the report being judged; "$analysis." references read it.
    void setAnalysisTree(const nlohmann::ordered_json& tree);
    // The same, the tree shared: every condition of a profile judges one
    // report, and a copy each would cost the profile's size times the
    // report's.
    void setAnalysisTree(std::shared_ptr<const nlohmann::ordered_json> tree) { analysisTree = std::move(tree); }
    void clearAnalysisTree() { analysisTree.reset(); }
    bool hasAnalysisTree() const { return analysisTree != nullptr; }

    // Steps of the rewriting: each rewrites one reference text (without its
    // "$") in place into its value text, or gives the error that ends the
    // evaluation.
    std::optional<ConditionResult> replaceSubstring(std::string& reference);
    std::optional<ConditionResult> replaceDataref(std::string& reference);
    std::optional<ConditionResult> replaceShortcut(std::string& reference);
    std::optional<ConditionResult> replaceAnalysisResult(std::string& reference);
    // Cuts "#n" off a dataref reference and returns n (0 without one).
    int removeIndexFromDataref(std::string& reference);
    std::string analysisToString(std::string reference);

    // Shortcut name -> the text that replaces it.
    static const std::map<std::string, std::string>& shortcuts();

    // When an evaluation last compiled and gave false (UTC, whole seconds).
    gw::UtcTime lastFalse;

private:
    // One dataref reference of the condition: its name, the sample it reads,
    // the element, and where its value stands in the rewritten text.
    struct PlanSlot {
        enum Sample { kPrevious, kCurrent, kNext };
        std::string name;
        Sample sample = kCurrent;
        int element = 0;
        std::size_t at = 0;
        std::size_t length = 0;
    };
    // The condition rewritten for one analysis tree, in pieces around its
    // dataref references: an evaluation that follows reads the references'
    // samples and joins the pieces, instead of rewriting the text again (an
    // analysis evaluates each condition at thousands of samples).
    struct Plan {
        std::string condition;
        std::shared_ptr<const nlohmann::ordered_json> tree;
        std::vector<std::string> pieces;  // one more than slots
        std::vector<PlanSlot> slots;
        bool liveCapable = true;
    };

    // Rewrites the text, reading each reference from its sample, evaluates it
    // and leaves the plan of this rewriting.
    ConditionResult evaluateRewritten();
    // Rewrites every reference of the condition into its value text, noting
    // the dataref references met in `slots` and the longest working text in
    // `largest`; a result when the rewriting ends the evaluation.
    std::optional<ConditionResult> rewrite(std::string& working, std::vector<PlanSlot>& slots, std::size_t& largest);
    ConditionResult evaluatePlan(const Plan& made);
    std::shared_ptr<const Plan> makePlan(const std::string& working, std::vector<PlanSlot> slots,
                                         std::size_t largest) const;
    // The value text of a reference on its sample, or the failure it gives.
    std::optional<ConditionResult> readSlot(const PlanSlot& slot, std::string& text);
    // Compiles and evaluates the rewritten text.
    ConditionResult judge(const std::string& working, bool liveCapableText);

    std::shared_ptr<const Plan> plan;
    // What prepareCondition made ahead, until an evaluation reaches the
    // expression; shared between copies.
    std::shared_ptr<gw::PreparedExpression> prepared;
    // While prepareCondition rewrites: references read a stand-in value and
    // nothing is logged.
    bool preparing = false;
    // The references met while rewriting, during evaluateRewritten only.
    std::vector<PlanSlot>* planning = nullptr;
    // Whether the rewriting of the current evaluation logged a line.
    bool analysisLogged = false;
    // Shared between copies; a new tree replaces it, nothing changes it.
    std::shared_ptr<const nlohmann::ordered_json> analysisTree;
    bool liveCapable = false;
    bool evaluationLiveCapable = true;
    std::string condition;
    AllDref* previousSource = nullptr;
    AllDref* currentSource = nullptr;
    AllDref* nextSource = nullptr;
};
