// A virtual airline's reply to a report upload, read into the report's upload
// state: {"received": "OK"}, {"received": "rejected", "reason": "..."}, or the
// "ERROR" state when no reply came.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class ServerAnswer;

namespace gw {

// The upload state that the answer gives the report, or nothing when the
// report keeps the state it has. A reply read (within the reply's limits) as
// a JSON object whose "received" is a text (and "reason", when present, a
// text too) is the new state as the server wrote it; any other reply logs
// ERROR "processServerResponse: <why>" and gives nothing. No answer (the
// exchange failed) logs ERROR "processServerResponse: No return content" and
// gives the "ERROR" state. Never throws for what a server sends.
std::optional<nlohmann::ordered_json> uploadStateFor(const ServerAnswer& answer);
// The same for a reply's text, read here within the reply's limits.
std::optional<nlohmann::ordered_json> uploadStateFor(const std::optional<std::string>& result);

}  // namespace gw
