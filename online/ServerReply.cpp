/*
 * Turns a virtual airline's upload reply into the report's new upload state. A missing body gives
 * a fixed ERROR state. A readable JSON object of the right shape is returned as the server wrote
 * it. Anything else is logged and gives nothing.
 */
#include "online/ServerReply.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "online/ServerAnswer.h"

namespace gw {

namespace {

using nlohmann::ordered_json;

// A reply the report windows can show: its "received" a text, its "reason"
// absent or a text.
bool isReply(const ordered_json& reply) {
    if (!reply.is_object()) return false;
    const auto received = reply.find("received");
    const auto reason = reply.find("reason");
    // A "reason" of any other type, such as a number, rejects the whole reply.
    return received != reply.end() && received->is_string() && (reason == reply.end() || reason->is_string());
}

}  // namespace

std::optional<ordered_json> uploadStateFor(const ServerAnswer& answer) {
    if (!answer.text) {
        Log(ERROR, "processServerResponse: No return content");
        ordered_json failed = ordered_json::object();
        failed["received"] = "ERROR";
        failed["reason"] = "No return content\nSee Plugins->Glideward->Debug->LOG for details.";
        return failed;
    }
    const ordered_json* reply = answer.document();
    // The body was not JSON or was past the reply limits. The reason ServerAnswer gave is logged,
    // and the report keeps its state.
    if (!reply) {
        Log(ERROR, "processServerResponse: %s", answer.unreadable.c_str());
        return std::nullopt;
    }
    if (isReply(*reply)) return *reply;
    Log(ERROR, "processServerResponse: %s",
        "the reply is not an object with \"received\" as a text and \"reason\", if present, as a text");
    return std::nullopt;
}

std::optional<ordered_json> uploadStateFor(const std::optional<std::string>& result) {
    return uploadStateFor(ServerAnswer::read(result, answerlimits::serverReply));
}

}  // namespace gw
