// The failure lines of the plug-in's JSON readers: a reader stops at its first
// error, keeps what it read before it, logs the error with its own signature
// and never throws.
#pragma once
#include <exception>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/RepeatableLine.h"

namespace gw {

// A profile or a report read again logs the failure of each of its records
// again: a few lines a minute of each kind, the others counted.
RepeatableLine& jsonExceptionLines();
RepeatableLine& readerExceptionLines();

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
        if (jsonExceptionLines().allow()) Log(ERROR, "JSON exception in (%s) = %s", signature, e.what());
    } catch (const std::exception& e) {
        if (readerExceptionLines().allow()) Log(ERROR, "Exception in (%s) = %s", signature, e.what());
    }
    return false;
}

}  // namespace gw
