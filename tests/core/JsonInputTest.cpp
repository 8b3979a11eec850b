// Outside JSON: the nesting limit, the first-value reading of the settings,
// and members read in place.
#include <gtest/gtest.h>

#include <string>

#include "core/JsonInput.h"

using nlohmann::ordered_json;

namespace {

// Builds `levels` nested empty arrays: arrays(2) gives "[[]]", which is two levels deep.
std::string arrays(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

// Builds `levels` nested objects, each holding key "a", with 1 innermost: objects(2) gives
// {"a":{"a":1}}.
std::string objects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\":";
    return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

}  // namespace

TEST(JsonInput, NestingBeyondTheLimitIsNotJson) {
    // wholeText is passed as parseJsonInput's second argument; taken says whether the parse must
    // succeed rather than throw parse_error.
    struct Case {
        const char* name;
        std::string text;
        bool wholeText;
        bool taken;
    };
    // The cases straddle 64 levels: 64 is accepted and 65 refused for arrays, objects or both
    // mixed, since the outer object in "{\"a\": " plus arrays(63) counts as one level. With
    // wholeText false, text after the first value is not read, even when it is deep.
    const Case cases[] = {
        {"64 levels of arrays", arrays(64), true, true},
        {"64 levels of objects", objects(64), true, true},
        {"64 levels, arrays in objects", "{\"a\": " + arrays(63) + "}", true, true},
        {"65 levels of arrays", arrays(65), true, false},
        {"65 levels of objects", objects(65), true, false},
        {"65 levels, arrays in objects", "{\"a\": " + arrays(64) + "}", true, false},
        {"a million levels", arrays(1000000), true, false},
        {"a million levels, unclosed", std::string(1000000, '['), true, false},
        {"deep, then another key", "{\"a\": " + arrays(20000) + ", \"b\": 1}", true, false},
        {"brackets inside a text count for nothing", "[\"" + std::string(1000, '[') + "\"]", true, true},
        {"text after the value, whole text", "{} trailing", true, false},
        {"text after the value, first value only", "{} trailing", false, true},
        {"deep text after the first value", "{} " + arrays(1000), false, true},
        {"no value", "", false, false},
        {"truncated", "{\"a\": [1, 2", true, false},
    };
    for (const Case& c : cases) {
        // Puts the case's name into gtest's output for any expectation that fails inside this
        // iteration.
        SCOPED_TRACE(c.name);
        if (c.taken) {
            EXPECT_NO_THROW(gw::parseJsonInput(c.text, c.wholeText));
        } else {
            EXPECT_THROW(gw::parseJsonInput(c.text, c.wholeText), ordered_json::parse_error);
        }
    }
}

TEST(JsonInput, TheRefusalSaysWhy) {
    try {
        // 100 levels is well past the limit of 64, so the parse must throw.
        gw::parseJsonInput(arrays(100));
        FAIL() << "taken";
    } catch (const ordered_json::parse_error& e) {
        EXPECT_STREQ(e.what(), "[json.exception.parse_error.101] parse error: document nested deeper than 64 levels");
    }
}

TEST(JsonInput, ADocumentIsReadWithItsKeysInOrder) {
    // ordered_json keeps keys in insertion order, so dump shows "b" before "a".
    const ordered_json j = gw::parseJsonInput(R"({"b": 1, "a": [true, null, "x", 2.5]})");
    EXPECT_EQ(j.dump(), R"({"b":1,"a":[true,null,"x",2.5]})");
}

TEST(JsonInput, MembersAreReadInPlace) {
    const ordered_json j = gw::parseJsonInput(R"({"speed": {"taxi": 12}, "list": [1]})");
    // Comparing addresses checks that jsonMember returns a reference into j, and the fallback
    // object itself when the key is absent.
    EXPECT_EQ(&gw::jsonMember(j, "speed", gw::emptyJsonObject()), &j["speed"]);
    EXPECT_EQ(&gw::jsonMember(j, "none", gw::emptyJsonObject()), &gw::emptyJsonObject());
    EXPECT_TRUE(gw::emptyJsonObject().is_object() && gw::emptyJsonObject().empty());
    EXPECT_TRUE(gw::nullJson().is_null());
    // As j.value() does, a value that is no object has no members.
    EXPECT_THROW(gw::jsonMember(j["list"], "speed", gw::nullJson()), ordered_json::type_error);
}
