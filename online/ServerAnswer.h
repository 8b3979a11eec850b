// What a server answered to one request, as the request queue's worker reads
// it before handing it to the simulator thread: each kind of request carries
// its own limits, and a body past them, or a JSON document past them, is no
// answer its requester can read. The requesters log why in their own words.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/JsonLimits.h"

struct AnswerLimits {
    // The most bytes of body that this kind of request carries.
    std::size_t bodyBytes;
    // Read as one JSON document within these; none: the body stays text.
    std::optional<gw::JsonLimits> json;
};

// The limits of each kind of request.
namespace answerlimits {
// Any other request: the body as text, up to what an exchange receives at most.
inline constexpr AnswerLimits text{8 * 1024 * 1024, std::nullopt};
// A repository's "plugin_version.json": a handful of keys.
inline constexpr AnswerLimits versionDocument{64 * 1024, gw::JsonLimits{gw::kJsonNestingLimit, 64, 1024, 4096}};
// An aircraft profile: a real one has some dozens of requirements of a few
// hundred bytes and a dozen values each. Its texts may be as long as the
// settings window lets a pilot write them (4,095 bytes for a check height's
// condition or a group's name), so that every profile the plug-in writes can
// be served. A condition whose form depends on its datarefs' values is
// compiled on the simulator thread, in time that grows with its length: a
// take-over runs one such step at most past a frame's share.
inline constexpr AnswerLimits aircraftProfile{512 * 1024, gw::JsonLimits{gw::kJsonNestingLimit, 256, 8192, 4095}};
// A virtual airline's reply to a report upload: "received" and a "reason" a
// pilot can read.
inline constexpr AnswerLimits serverReply{16 * 1024, gw::JsonLimits{gw::kJsonNestingLimit, 16, 64, 4096}};
}  // namespace answerlimits

class ServerAnswer {
public:
    ServerAnswer();
    ~ServerAnswer();
    ServerAnswer(ServerAnswer&&) noexcept;
    ServerAnswer& operator=(ServerAnswer&&) noexcept;

    // Present when a body arrived; empty when the exchange failed (no
    // answer). The body itself is kept only for a request that expects text,
    // within its limit: a JSON answer, and one past its limit, hand over an
    // empty text, freed where it was read.
    std::optional<std::string> text;
    // The JSON document in the body, when the request expects one and the
    // body holds one within its limits.
    const nlohmann::ordered_json* document() const { return parsed.get(); }
    // Why a body that arrived cannot be read: past the body limit, not
    // JSON, or a document past its limits. Empty otherwise.
    std::string unreadable;

    // Takes the body over and reads it within `limits`; `stopRequested`
    // (asked before each JSON value) ends the reading at once, as unreadable.
    static ServerAnswer read(std::optional<std::string> body, const AnswerLimits& limits,
                             const std::function<bool()>& stopRequested = {});

private:
    std::unique_ptr<nlohmann::ordered_json> parsed;
};
