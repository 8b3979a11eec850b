// A virtual airline's reply to a report upload, read into the report's upload
// state: {"received": "OK"}, {"received": "rejected", "reason": "..."}, or the
// "ERROR" state when no reply came.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace gw {

// The upload state that the exchange's result gives the report, or nothing
// when the report keeps the state it has. A result holding a JSON object
// whose "received" is a text (and "reason", when present, a text too) is the
// new state as the server wrote it; any other text logs ERROR
// "processServerResponse: <why>" and gives nothing. No result (the exchange
// failed) logs ERROR "processServerResponse: No return content" and gives the
// "ERROR" state. Never throws for what a server sends.
std::optional<nlohmann::ordered_json> uploadStateFor(const std::optional<std::string>& result);

}  // namespace gw
