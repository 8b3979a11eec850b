// The virtual airline's reply to an upload, read into the report's upload
// state: a reply of the right shape is taken as the server wrote it; any
// other text keeps the state the report has, with a log line that says why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/HostileAnswers.h"
#include "LogWatch.h"
#include "online/ServerReply.h"

using nlohmann::ordered_json;

// Each reply parses and has the shape: "received" is a text of any value, "reason" is absent or a
// text, and other members, nested values and surrounding spaces are allowed. The withLongText
// cases, 4096 here and 4097 among the refused ones, bracket the bound on a stored text.
TEST(ServerReply, AnObjectWithATextReceivedIsTakenAsTheServerWroteIt) {
    const std::string replies[] = {
        R"({"received":"OK"})",
        R"({"received": "rejected", "reason": "Already received"})",
        R"(  {"received": "rejected", "reason": "Z\u00fcrich is closed"}  )",
        R"({"reason": "", "received": "OK", "id": 17, "extra": {"a": [1, null]}})",
        R"({"received": "thanks"})",
        gwtest::withLongText(R"({"received": "rejected", "reason": )", 4096, "}"),
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        LogWatch log;
        const std::optional<ordered_json> state = gw::uploadStateFor(std::string(reply));
        ASSERT_TRUE(state.has_value());
        // ordered_json keeps members in the order read, so comparing the state's dump with a fresh
        // parse of the same text checks that order and every value, extras such as "id" and
        // "extra" included, come back unchanged.
        EXPECT_EQ(state->dump(), ordered_json::parse(reply).dump());
        // An accepted reply logs nothing at all.
        EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }
}

TEST(ServerReply, AnyOtherTextKeepsTheStateAndSaysWhy) {
    // The message for text that parses but fails the shape check: not an object, no "received",
    // "received" not a text, or "reason" present but not a text. A "reason" of null counts as
    // present.
    const std::string shape =
        "[ERROR] processServerResponse: the reply is not an object with \"received\" as a text and "
        "\"reason\", if present, as a text";
    struct Case {
        std::string reply;
        std::string logLine;
    };
    // The cases are, in order: parse failures (not JSON, empty, trailing text, unterminated), 100
    // nested arrays, shape failures, and size bounds. The 5 MiB reason is 5242880 bytes and the
    // text around it adds 38, which gives the 5242918 in the log. The 17-member object is
    // "received" plus the sixteen keys a to p.
    const Case cases[] = {
        {"OK", "[ERROR] processServerResponse: [json.exception.parse_error.101] parse error at line 1, "
               "column 1: syntax error while parsing value - invalid literal; last read: 'O'"},
        {"", "[ERROR] processServerResponse: [json.exception.parse_error.101]"},
        {R"({"received":"OK"} trailing)", "[ERROR] processServerResponse: [json.exception.parse_error.101]"},
        {R"({"received":"OK")", "[ERROR] processServerResponse: [json.exception.parse_error.101]"},
        {std::string(100, '[') + std::string(100, ']'), "[ERROR] processServerResponse: "},
        {"\"OK\"", shape},
        {"null", shape},
        {"[{\"received\":\"OK\"}]", shape},
        {"{}", shape},
        {R"({"reason": "Already received"})", shape},
        {R"({"received": 1})", shape},
        {R"({"received": null})", shape},
        {R"({"received": ["OK"]})", shape},
        {R"({"received": {"OK": true}})", shape},
        {R"({"received": "OK", "reason": null})", shape},
        {R"({"received": "rejected", "reason": 404})", shape},
        {R"({"received": "rejected", "reason": {"text": "no"}})", shape},
        // What a report may store is bounded: a pilot reads it, every frame draws it.
        {gwtest::withLongText(R"({"received": "rejected", "reason": )", 4097, "}"),
         "[ERROR] processServerResponse: JSON text longer than 4096 bytes"},
        {gwtest::withLongText(R"({"received": "rejected", "reason": )", 5 * 1024 * 1024, "}"),
         "[ERROR] processServerResponse: an answer of 5242918 bytes, more than the 16384 bytes it may have"},
        {R"({"received": "OK", "a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6, "g": 7, "h": 8, "i": 9,
            "j": 10, "k": 11, "l": 12, "m": 13, "n": 14, "o": 15, "p": 16})",
         "[ERROR] processServerResponse: JSON object with more than 16 members"},
        {gwtest::manyKeys(40000), "[ERROR] processServerResponse: an answer of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        LogWatch log;
        EXPECT_EQ(gw::uploadStateFor(c.reply), std::nullopt);
        // Exactly one line is required, so a refused reply is reported once rather than by several
        // failing checks.
        ASSERT_EQ(log.lines().size(), 1u) << log.dump();
        EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
    }
}

TEST(ServerReply, NoReplyIsTheErrorStateThatPointsToTheLog) {
    LogWatch log;
    // With no reply at all, the result is not nullopt. It is a made-up state whose reason points
    // the pilot to the log, and the log says why exactly once.
    const std::optional<ordered_json> state = gw::uploadStateFor(std::nullopt);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->dump(),
              R"({"received":"ERROR","reason":"No return content\nSee Plugins->Glideward->Debug->LOG for details."})");
    EXPECT_EQ(log.count("[ERROR] processServerResponse: No return content"), 1) << log.dump();
}
