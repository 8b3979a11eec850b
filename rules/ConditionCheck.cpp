#include "rules/ConditionCheck.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "rules/ExpressionEvaluator.h"

namespace {
// The characters that end a reference; everything else belongs to it.
constexpr const char* kDelimiters = " \n\r()=<>',;";
// A reference never reaches past this position of the working text.
constexpr std::size_t kReferenceLimit = 10000;
// Analysis texts may themselves hold references, so the rewriting is bounded:
// a real condition needs a handful of rewrites, never this many.
constexpr int kMaxRewrites = 1000;
// The longest text of a dataref's value ("%f" of the largest double, signed).
constexpr std::size_t kLongestValueText = 320;
// Each rewrite may paste a whole text value of a downloaded profile or report;
// a real condition stays far below this length.
constexpr std::size_t kMaxWorkingText = 64 * 1024;
// From this pass of an analysis path walk on, each pass is logged.
constexpr int kWalkPasses = 301;
constexpr int kWalkLoggedFrom = 297;
// What a dataref reference reads while a condition is prepared.
constexpr const char* kStandInValue = "0.000000";

// The first delimiter at or after `from`, as find_first_of(kDelimiters, from)
// gives it; a table, because every sample's evaluation scans every reference.
std::size_t delimiterFrom(const std::string& text, std::size_t from) {
    static const std::array<bool, 256> delimiter = [] {
        std::array<bool, 256> table{};
        for (const char* d = kDelimiters; *d != '\0'; ++d) table[static_cast<unsigned char>(*d)] = true;
        return table;
    }();
    for (std::size_t i = from; i < text.size(); ++i)
        if (delimiter[static_cast<unsigned char>(text[i])]) return i;
    return std::string::npos;
}

// A dataref value as its reference's text: what "%f" writes. A finite value
// goes through to_chars, which writes the same digits faster.
std::string numberText(double value) {
    char text[512];
    if (std::isfinite(value)) {
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
        if (written.ec == std::errc()) return std::string(text, written.ptr);
    }
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

gw::UtcTime currentSecond() {
    return std::chrono::floor<std::chrono::seconds>(gw::utcNow());
}

// The text an analysis value stands for in a condition; empty for a value a
// condition cannot use.
std::string valueText(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::null:
            return "0";
        case nlohmann::ordered_json::value_t::string:
            return value.get<std::string>();
        case nlohmann::ordered_json::value_t::boolean:
            return value.get<bool>() ? "1" : "0";
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
        case nlohmann::ordered_json::value_t::number_float:
            return value.dump();
        default:
            return "";
    }
}

ConditionResult failure(std::string text) { return ConditionResult{std::move(text), false}; }

// A condition is evaluated at every reading of its profile, at every pass of
// the approach monitor and at every sample a landing's analysis judges: each
// kind of failure line comes a few times a minute, the others counted.
using gw::RepeatableLine;
RepeatableLine requirementErrorLines{10, RepeatableLine::kMinute, ERROR, "Error in requirement"};
RepeatableLine syntaxErrorLines{10, RepeatableLine::kMinute, ERROR, "Could not parse requirement(syntax)"};
RepeatableLine datarefNotFoundLines{10, RepeatableLine::kMinute, ERROR, "Dataref not found"};
RepeatableLine shortcutNotFoundLines{10, RepeatableLine::kMinute, ERROR, "Could not find shortcut"};
RepeatableLine longPathLines{10, RepeatableLine::kMinute, FATAL, "Analysis path of 298 segments or more"};
RepeatableLine valueNotFoundLines{10, RepeatableLine::kMinute, DEBUG, "Could not find value in report"};
}  // namespace

const std::map<std::string, std::string>& ConditionCheck::shortcuts() {
    static const std::map<std::string, std::string> table = {
        {"vis_app", "'$analysis.app.checkHeight.name' == 'VISUAL' "},
        {"not_vis_app", "'$analysis.app.checkHeight.name' != 'VISUAL' "},
        {"ft_ARTE",
         "$kelvo/glideward/position/altitude_msl_ft - $analysis.touchdown_combined.elevation "},
    };
    return table;
}

ConditionCheck::ConditionCheck() : lastFalse(currentSecond()) {
    AllDref* live = &Recorder::Instance()->liveSnapshot;
    setDrefSource(live);
}

ConditionCheck::ConditionCheck(const std::string& text) : ConditionCheck() { setCondition(text); }

bool ConditionCheck::setCondition(const std::string& text) {
    condition = text;
    prepared.reset();
    return !isMet().error.has_value();
}

void ConditionCheck::prepareCondition(const std::string& text) {
    condition = text;
    prepared.reset();
    // An analysis tree belongs to an evaluation after a landing, not to a reading.
    if (condition.empty() || condition[0] == '#' || analysisTree) return;
    preparing = true;
    struct StopPreparing {
        ConditionCheck& condition;
        ~StopPreparing() { condition.preparing = false; }
    } stopPreparing{*this};
    try {
        std::vector<PlanSlot> slots;
        std::string working;
        std::size_t largest = 0;
        // A failure is left to the evaluation, which reports it.
        if (rewrite(working, slots, largest)) return;
        const bool fixed = slots.empty();
        plan = makePlan(working, std::move(slots), largest);
        prepared = gw::prepareExpression(working, fixed);
    } catch (const std::exception&) {
        // The same.
    }
}

void ConditionCheck::setDrefSource(AllDref* sample) { setDrefSource(sample, sample, sample); }

void ConditionCheck::setDrefSource(AllDref* previous, AllDref* current, AllDref* next) {
    previousSource = previous;
    currentSource = current;
    nextSource = next;
}

void ConditionCheck::setAnalysisTree(const nlohmann::ordered_json& tree) {
    analysisTree = std::make_shared<const nlohmann::ordered_json>(tree);
}

ConditionResult ConditionCheck::isMetOn(AllDref& sample) { return isMetOn(sample, sample, sample); }

ConditionResult ConditionCheck::isMetOn(AllDref& previous, AllDref& current, AllDref& next) {
    struct Restore {
        ConditionCheck& condition;
        AllDref* previous;
        AllDref* current;
        AllDref* next;
        ~Restore() { condition.setDrefSource(previous, current, next); }
    } restore{*this, previousSource, currentSource, nextSource};
    setDrefSource(&previous, &current, &next);
    return isMet();
}

ConditionResult ConditionCheck::isMet() {
    if (condition.empty() || condition[0] == '#') return ConditionResult{};
    try {
        if (plan && plan->condition == condition && plan->tree == analysisTree) return evaluatePlan(*plan);
        return evaluateRewritten();
    } catch (const std::exception& ex) {
        if (requirementErrorLines.allow()) Log(ERROR, "Error in requirement: %s", ex.what());
        return failure(std::string("Error in requirement: ") + ex.what());
    } catch (...) {
        if (requirementErrorLines.allow()) Log(ERROR, "Error in requirement: %s", "unknown failure");
        return failure("Error in requirement: unknown failure");
    }
}

ConditionResult ConditionCheck::evaluateRewritten() {
    std::vector<PlanSlot> slots;
    std::string working;
    std::size_t largest = 0;
    if (auto result = rewrite(working, slots, largest)) return *result;
    plan = makePlan(working, std::move(slots), largest);
    return judge(working, evaluationLiveCapable);
}

std::optional<ConditionResult> ConditionCheck::rewrite(std::string& working, std::vector<PlanSlot>& slots,
                                                       std::size_t& largest) {
    // The references met on the way, with where their values went, make the
    // plan of the evaluations that follow.
    planning = &slots;
    analysisLogged = false;
    struct StopPlanning {
        ConditionCheck& condition;
        ~StopPlanning() { condition.planning = nullptr; }
    } stopPlanning{*this};
    largest = condition.size();

    evaluationLiveCapable = true;
    working = condition;
    int rewrites = 0;
    for (std::size_t p = working.find('$'); p != std::string::npos; p = working.find('$')) {
        if (p >= kReferenceLimit)
            throw std::length_error("reference at position " + std::to_string(p) + ", beyond the first " +
                                    std::to_string(kReferenceLimit) + " characters");
        if (++rewrites > kMaxRewrites)
            throw std::length_error("more than " + std::to_string(kMaxRewrites) + " references to rewrite");
        std::size_t e = delimiterFrom(working, p + 1);
        if (e == std::string::npos || e > kReferenceLimit) e = kReferenceLimit;
        e = std::min(e, working.size());
        std::string reference = working.substr(p + 1, e - p - 1);
        const std::size_t slotsBefore = slots.size();
        if (auto result = replaceSubstring(reference)) return result;
        if (working.size() - (e - p) + reference.size() > kMaxWorkingText)
            throw std::length_error("rewritten text of more than " + std::to_string(kMaxWorkingText) +
                                    " characters");
        working.replace(p, e - p, reference);
        // Nothing before p changes again: the value's place is final.
        if (slots.size() > slotsBefore) {
            slots.back().at = p;
            slots.back().length = reference.size();
        }
        largest = std::max(largest, working.size());
    }
    return std::nullopt;
}

std::shared_ptr<const ConditionCheck::Plan> ConditionCheck::makePlan(const std::string& working,
                                                                     std::vector<PlanSlot> slots,
                                                                     std::size_t largest) const {
    // A plan repeats what this evaluation did, reads aside. It is not made
    // where the rewriting logged something (it would log once instead of
    // every time), nor where longer values could reach the rewriting's limits.
    if (analysisLogged || largest + slots.size() * kLongestValueText >= kReferenceLimit) return nullptr;
    auto made = std::make_shared<Plan>();
    made->condition = condition;
    made->tree = analysisTree;
    made->liveCapable = evaluationLiveCapable;
    std::size_t from = 0;
    for (const PlanSlot& slot : slots) {
        made->pieces.push_back(working.substr(from, slot.at - from));
        from = slot.at + slot.length;
    }
    made->pieces.push_back(working.substr(from));
    made->slots = std::move(slots);
    return made;
}

ConditionResult ConditionCheck::evaluatePlan(const Plan& made) {
    std::string working = made.pieces[0];
    std::string value;
    for (std::size_t k = 0; k < made.slots.size(); ++k) {
        if (auto result = readSlot(made.slots[k], value)) return *result;
        working += value;
        working += made.pieces[k + 1];
    }
    evaluationLiveCapable = made.liveCapable;
    return judge(working, made.liveCapable);
}

ConditionResult ConditionCheck::judge(const std::string& working, bool liveCapableText) {
    const gw::ExpressionValue expression = gw::evaluateExpression(working, prepared.get());
    // What was made ahead serves the first evaluation; later ones find the
    // shape kept by the evaluator.
    prepared.reset();
    if (!expression.compiled) {
        std::string message = "Could not parse requirement(syntax) :" + working;
        if (syntaxErrorLines.allow()) Log(ERROR, "%s", message.c_str());
        return failure(std::move(message));
    }
    liveCapable = liveCapableText;
    const bool met = expression.value != 0;  // NaN counts as met
    if (!met) lastFalse = currentSecond();
    return ConditionResult{std::nullopt, met};
}

std::optional<ConditionResult> ConditionCheck::replaceSubstring(std::string& reference) {
    if (reference.size() >= 8 && reference.compare(0, 8, "analysis") == 0) {
        evaluationLiveCapable = false;
        return replaceAnalysisResult(reference);
    }
    if (!reference.empty() && reference[0] == '.') return replaceShortcut(reference);
    return replaceDataref(reference);
}

int ConditionCheck::removeIndexFromDataref(std::string& reference) {
    const std::size_t hash = reference.find('#');
    if (hash == std::string::npos) return 0;
    const int index = std::stoi(reference.substr(hash + 1));
    reference.erase(hash);
    return index;
}

std::optional<ConditionResult> ConditionCheck::replaceDataref(std::string& reference) {
    const int index = removeIndexFromDataref(reference);
    // Only a reference that is empty before its sample prefix comes off is
    // malformed; «$-#3» asks its sample for the empty name and finds nothing.
    if (reference.empty()) throw std::invalid_argument("empty dataref name");
    PlanSlot slot{reference, PlanSlot::kCurrent, index};
    if (reference[0] == '-') {
        slot.sample = PlanSlot::kPrevious;
        slot.name.erase(0, 1);
    } else if (reference[0] == '+') {
        slot.sample = PlanSlot::kNext;
        slot.name.erase(0, 1);
    }
    if (auto result = readSlot(slot, reference)) return result;
    if (planning != nullptr) planning->push_back(std::move(slot));
    return std::nullopt;
}

std::optional<ConditionResult> ConditionCheck::readSlot(const PlanSlot& slot, std::string& text) {
    AllDref* source = slot.sample == PlanSlot::kPrevious ? previousSource
                      : slot.sample == PlanSlot::kNext   ? nextSource
                                                         : currentSource;
    if (preparing) {
        // A stand-in: the rewritten text takes the form that the dataref's
        // values give it (a negative or non-finite value can give another
        // form, which its evaluation then compiles).
        text = kStandInValue;
        return std::nullopt;
    }
    if (source == nullptr) throw std::logic_error("no sample to read " + slot.name + " from");
    if (const std::optional<double> held = source->heldNumber(slot.name, slot.element)) {
        text = numberText(*held);
        return std::nullopt;
    }
    const ManagedDataref holder = source->getAdditional(slot.name, false);
    if (holder.type() == 0) {
        if (datarefNotFoundLines.allow()) Log(ERROR, "Dataref not found: '%s'", slot.name.c_str());
        return failure("Dataref not found: '" + slot.name + "'");
    }
    text = numberText(holder.val(slot.element));
    return std::nullopt;
}

std::optional<ConditionResult> ConditionCheck::replaceShortcut(std::string& reference) {
    const std::string name = reference.substr(1);
    const auto& table = shortcuts();
    const auto entry = table.find(name);
    if (entry == table.end()) {
        if (!preparing && shortcutNotFoundLines.allow()) Log(ERROR, "Could not find shortcut: %s", name.c_str());
        return failure("Could not find shortcut: " + name);
    }
    reference = entry->second;
    return std::nullopt;
}

std::optional<ConditionResult> ConditionCheck::replaceAnalysisResult(std::string& reference) {
    const std::string text = analysisToString(reference);
    reference = text.empty() ? "0" : text;
    return std::nullopt;
}

std::string ConditionCheck::analysisToString(std::string reference) {
    if (!analysisTree) return "";
    // "analysis" and the "." after it; a bare "analysis" throws out_of_range.
    const std::string path = reference.substr(9);

    // A segment that names no member is skipped, so a path may carry prefixes
    // the tree does not have.
    const nlohmann::ordered_json* current = analysisTree.get();
    std::string rest = path;
    std::string last = path;
    for (int pass = 1; pass <= kWalkPasses; ++pass) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos) break;
        if (pass >= kWalkLoggedFrom) {
            if (longPathLines.allow()) Log(FATAL, "%s", "");
            analysisLogged = true;
        }
        const std::string segment = rest.substr(0, dot);
        rest.erase(0, dot + 1);
        if (current->is_object()) {
            const auto member = current->find(segment);
            if (member != current->end()) {
                current = &*member;
                last = rest;
            }
        }
    }

    std::string text;
    if (!last.empty() && last.find('.') == std::string::npos && current->is_object()) {
        const auto member = current->find(last);
        if (member != current->end()) text = valueText(*member);
    }
    if (text.empty()) {
        if (valueNotFoundLines.allow()) Log(DEBUG, "Could not find value '%s' in report.", reference.c_str());
        analysisLogged = true;
    }
    return text;
}
