// A server's answer as the request queue's worker reads it: the body limit of
// its kind of request first, then, for a JSON answer, the document within its
// limits, or why it is none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "online/ServerAnswer.h"
#include "support/HostileAnswers.h"

using nlohmann::ordered_json;

TEST(ServerAnswer, TheBodyIsReadWithinTheLimitsOfItsKind) {
    // These small limits make each edge reachable with short bodies: 32 bytes of body and, as the
    // members row shows, objects of at most 2 members.
    const AnswerLimits small{32, gw::JsonLimits{gw::kJsonNestingLimit, 2, 8, 8}};
    struct Case {
        const char* name;
        std::optional<std::string> body;
        AnswerLimits limits;
        std::optional<std::string> document;  // its JSON text
        const char* unreadable;
    };
    // The at-the-limit body is exactly 32 bytes: 7 for the opening, 8 x's, 2 to close and 15
    // spaces. One byte more, as in the 33-space row, is refused with both sizes named. A text
    // answer has no JSON limits, so it is never parsed, but it still obeys the body limit.
    const Case cases[] = {
        {"no answer", std::nullopt, small, std::nullopt, ""},
        {"a document", std::string(R"( {"a": [1, 2]} )"), small, std::string(R"({"a":[1,2]})"), ""},
        {"at the body limit", std::string(R"({"a": ")") + std::string(8, 'x') + R"("})" + std::string(15, ' '),
         small, std::string(R"({"a":"xxxxxxxx"})"), ""},
        {"past the body limit", std::string(33, ' '), small, std::nullopt,
         "an answer of 33 bytes, more than the 32 bytes it may have"},
        {"not JSON", std::string("OK"), small, std::nullopt, "[json.exception.parse_error.101]"},
        {"text after the document", std::string("{} {}"), small, std::nullopt, "[json.exception.parse_error.101]"},
        {"past a document limit", std::string(R"({"a": 1, "b": 2, "c": 3})"), small, std::nullopt,
         "JSON object with more than 2 members"},
        {"a text answer is not parsed", std::string("OK"), AnswerLimits{32, std::nullopt}, std::nullopt, ""},
        {"a text answer past its body limit", std::string(40, 'x'), AnswerLimits{32, std::nullopt}, std::nullopt,
         "an answer of 40 bytes, more than the 32 bytes it may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ServerAnswer answer = ServerAnswer::read(c.body, c.limits);
        // The text stays present for every body that arrived, even a refused one, so its presence
        // still tells an answer from no answer.
        EXPECT_EQ(answer.text.has_value(), c.body.has_value());
        if (c.body && answer.unreadable.empty() && !c.limits.json) {
            EXPECT_EQ(answer.text, c.body) << "a text answer is handed over as it arrived";
        } else if (c.body) {
            EXPECT_EQ(answer.text, "") << "read where it arrived, and freed there";
        }
        ASSERT_EQ(answer.document() != nullptr, c.document.has_value()) << answer.unreadable;
        if (c.document) {
            EXPECT_EQ(answer.document()->dump(), *c.document);
        }
        // rfind at position 0 checks that unreadable starts with the expected prefix. An empty
        // prefix always matches, so the next line checks that emptiness agrees as well.
        EXPECT_EQ(answer.unreadable.rfind(c.unreadable, 0), 0u) << answer.unreadable;
        EXPECT_EQ(answer.unreadable.empty(), std::string(c.unreadable).empty()) << answer.unreadable;
    }
}

// What a hostile server sends, at each kind's limits: an object of many keys
// costs the square of its keys to build, so it is refused before it is built.
TEST(ServerAnswer, EachKindRefusesWhatNoneOfItsAnswersHolds) {
    // 40000 keys make an answer of 428891 bytes. That is too big for the version document and the
    // server reply, but it fits within the aircraft profile's body limit, so there the member
    // limit refuses it.
    const std::string manyKeys = gwtest::manyKeys(40000);
    // Five mebibytes of text in one string exceed the body limit of every kind.
    const std::string longReason = gwtest::withLongText(R"({"received": "rejected", "reason": )", 5 * 1024 * 1024, "}");
    // A condition one byte longer than the settings window writes one.
    const std::string longCondition = gwtest::withLongText(R"({"acf": {}, "requirementGroups": [{"requirements": [{"primaryCondition": )", 4096, "}]}]}");
    struct Case {
        const char* kind;
        const AnswerLimits& limits;
        const std::string& body;
        const char* unreadable;
    };
    const Case cases[] = {
        {"version document", answerlimits::versionDocument, manyKeys, "an answer of 428891 bytes, more than the 65536"},
        {"aircraft profile", answerlimits::aircraftProfile, manyKeys, "JSON object with more than 256 members"},
        {"server reply", answerlimits::serverReply, manyKeys, "an answer of 428891 bytes, more than the 16384"},
        {"version document", answerlimits::versionDocument, longReason, "an answer of 5242918 bytes"},
        {"aircraft profile", answerlimits::aircraftProfile, longReason, "an answer of 5242918 bytes"},
        {"server reply", answerlimits::serverReply, longReason, "an answer of 5242918 bytes"},
        {"aircraft profile", answerlimits::aircraftProfile, longCondition, "JSON text longer than 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ServerAnswer answer = ServerAnswer::read(c.body, c.limits);
        // No refused answer yields a document.
        EXPECT_EQ(answer.document(), nullptr);
        EXPECT_EQ(answer.unreadable.rfind(c.unreadable, 0), 0u) << answer.unreadable;
    }
}
