// The failure lines of the plug-in's JSON readers: a reader stops at its first
// error, keeps what it read before it, logs the error with its own signature
// and never throws.
#pragma once
#include <exception>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace gw {

// Runs a reader's body. A JSON library error logs ERROR "JSON exception in
// (<signature>) = <reason>", any other "Exception in (<signature>) = <reason>",
// and gives false; otherwise the body's result (true for a void body).
template <typename Body>
bool readJsonLogged(const char* signature, Body body) {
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
