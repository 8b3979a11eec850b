// The readers of JSON records share one way to fail: the first error ends the
// reading with a log line naming the reader's signature and the reason, the
// record keeps what was read before it, and nothing escapes to the caller.
#pragma once
#include <exception>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "core/Log.h"

namespace gw {

// Runs one reader's body: a void body that returns counts as read, a body
// that returns bool decides itself. A JSON library error logs ERROR "JSON
// exception in (<signature>) = <reason>", any other error "Exception in
// (<signature>) = <reason>"; either gives false.
template <typename Body>
bool readLogged(const char* signature, Body body) {
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            return true;
        } else {
            return body();
        }
    } catch (const nlohmann::ordered_json::exception& e) {
        Log(ERROR, "JSON exception in (%s) = %s", signature, e.what());
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", signature, e.what());
    }
    return false;
}

}  // namespace gw
