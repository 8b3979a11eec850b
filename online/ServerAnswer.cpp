/*
 * Checks a server's body against one request's limits and keeps the text, a parsed JSON document,
 * or the reason it cannot be read.
 */
#include "online/ServerAnswer.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/JsonDocument.h"

ServerAnswer::ServerAnswer() = default;
ServerAnswer::~ServerAnswer() = default;
ServerAnswer::ServerAnswer(ServerAnswer&&) noexcept = default;
ServerAnswer& ServerAnswer::operator=(ServerAnswer&&) noexcept = default;

ServerAnswer ServerAnswer::read(std::optional<std::string> body, const AnswerLimits& limits,
                                const std::function<bool()>& stopRequested) {
    ServerAnswer answer;
    answer.text = std::move(body);
    // No body means the exchange failed, so there is nothing to read.
    if (!answer.text) return answer;
    if (answer.text->size() > limits.bodyBytes) {
        answer.unreadable = "an answer of " + std::to_string(answer.text->size()) + " bytes, more than the " +
                            std::to_string(limits.bodyBytes) + " bytes it may have";
    } else if (limits.json) {
        try {
            answer.parsed =
                std::make_unique<nlohmann::ordered_json>(gw::parseJsonDocument(*answer.text, true, *limits.json, stopRequested));
        } catch (const std::exception& e) {
            answer.unreadable = e.what();
        }
    } else {
        return answer;
    }
    // A body past its limit, or one read as JSON, is freed by swapping. The text stays present but
    // empty. A text answer within its limit has already returned above.
    std::string().swap(*answer.text);
    return answer;
}
