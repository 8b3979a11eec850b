// Reading outside JSON documents: the nesting limit, text after the document,
// and the files that are never read (special files, oversized files).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/JsonDocument.h"
#include "navdata/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Builds `levels` openers, a 1, then as many closers: nested(2, "[", "]") is "[[1]]", and
// nested(2, "{\"a\":", "}") is {"a":{"a":1}}.
std::string nested(std::size_t levels, const char* open, const char* close) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += "1";
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

// A compact dump of nested arrays has no spaces, so a document at the limit must come back byte
// for byte.
TEST(JsonDocumentTest, DocumentsUpToTheNestingLimitAreRead) {
    EXPECT_EQ(gw::parseJsonDocument(nested(gw::kJsonNestingLimit, "[", "]")).dump(),
              nested(gw::kJsonNestingLimit, "[", "]"));
    EXPECT_NO_THROW(gw::parseJsonDocument(nested(gw::kJsonNestingLimit, "{\"a\":", "}")));
    // One level fewer, followed by words: the default mode reads the first value and ignores what
    // follows.
    EXPECT_NO_THROW(gw::parseJsonDocument(nested(gw::kJsonNestingLimit - 1, "[", "]") + " trailing"));
}

// One level too deep, 100000 levels, and 100000 openers that are never closed all give the same
// depth refusal. The unclosed text shows that depth is refused before the missing closers would be
// found.
TEST(JsonDocumentTest, DeeperDocumentsAreNotJson) {
    for (const std::string& text : {nested(gw::kJsonNestingLimit + 1, "[", "]"),
                                    nested(gw::kJsonNestingLimit + 1, "{\"a\":", "}"),
                                    nested(100000, "[", "]"), std::string(100000, '[')}) {
        try {
            gw::parseJsonDocument(text);
            // A non-fatal failure, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted " << text.size() << " bytes";
        } catch (const std::runtime_error& e) {
            // Only runtime_error is caught. An nlohmann parse_error does not derive from it, so
            // one would escape and fail the test.
            EXPECT_STREQ(e.what(), "JSON document nested deeper than 64 levels");
        }
    }
}

TEST(JsonDocumentTest, TextAfterTheDocumentIsIgnoredAndBrokenTextIsNotJson) {
    // Everything after the first complete value is ignored, even an unbalanced "{".
    EXPECT_EQ(gw::parseJsonDocument(R"({"a": 1} trailing words {)").dump(), R"({"a":1})");
    EXPECT_EQ(gw::parseJsonDocument("  7\n\n").dump(), "7");
    // Empty or blank text, a truncated object, a bad literal, a trailing comma and a byte that is
    // not valid UTF-8 all raise parse_error.
    for (const char* text : {"", "   ", "{", R"({"a": })", "nul", "[1,]", "\xff"})
        EXPECT_THROW(gw::parseJsonDocument(text), ordered_json::parse_error) << text;
}

// With true, only blanks (CR LF included) may follow the value. A second value, words or empty
// text raise parse_error.
TEST(JsonDocumentTest, ADocumentReceivedWholeAllowsOnlyBlanksAfterIt) {
    EXPECT_EQ(gw::parseJsonDocument("  {\"a\": 1}\r\n", true).dump(), R"({"a":1})");
    for (const char* text : {R"({"a": 1} trailing)", "{} {}", "7 8", ""})
        EXPECT_THROW(gw::parseJsonDocument(text, true), ordered_json::parse_error) << text;
}

// ordered_json keeps members in the order they were read, so "z" stays before "a" in the dump.
TEST(JsonDocumentTest, KeysKeepTheirOrder) {
    EXPECT_EQ(gw::parseJsonDocument(R"({"z": 1, "a": {"y": 2, "b": 3}})").dump(),
              R"({"z":1,"a":{"y":2,"b":3}})");
}

// The limit is counted in bytes: the 100-byte file is read with a limit of 100 and refused with
// 99, in a message that names the path. A link is read through to its file, and an empty file
// gives an empty string.
TEST(JsonDocumentTest, ReadsRegularFilesAndLinksToThemUpToTheLimit) {
    TempFolder folder;
    const fs::path file = folder.write("doc.json", std::string(100, 'x'));
    fs::create_symlink(file, folder.path() / "link.json");
    EXPECT_EQ(gw::readRegularFile(file.string(), 100), std::string(100, 'x'));
    EXPECT_EQ(gw::readRegularFile((folder.path() / "link.json").string(), 100).size(), 100u);
    EXPECT_EQ(gw::readRegularFile(folder.write("empty", "").string(), 100), "");
    try {
        gw::readRegularFile(file.string(), 99);
        ADD_FAILURE() << "oversized file read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "File larger than 99 bytes: " + file.string());
    }
}

TEST(JsonDocumentTest, SpecialFilesAndFoldersAreRefusedWithoutWaiting) {
    TempFolder folder;
    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case cases[] = {{fifo, "Not a regular file: "},
                          {folder.path(), "Not a regular file: "},
                          {"/dev/zero", "Not a regular file: "},
                          {folder.path() / "missing", "Cannot open "}};
    // A FIFO without a writer would block a plain open forever.
    for (const Case& c : cases) {
        try {
            gw::readRegularFile(c.path.string(), gw::kJsonFileLimit);
            ADD_FAILURE() << c.path << " read";
        } catch (const std::runtime_error& e) {
            // rfind(reason, 0) == 0 checks that the message starts with the reason. A missing path
            // gets "Cannot open " instead of "Not a regular file: ".
            EXPECT_EQ(std::string(e.what()).rfind(c.reason, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.path.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {

TEST(JsonDocumentTest, AWholeTextDocumentIsNothingButItsValue) {
    EXPECT_EQ(gw::parseJsonDocument(" {\"a\": 1}\n\t", true).dump(), R"({"a":1})");
    for (const char* text : {R"({"a": 1} trailing)", "{} {}", "7 8"})
        EXPECT_THROW(gw::parseJsonDocument(text, true), ordered_json::parse_error) << text;
    // The whole-text mode keeps the depth check.
    EXPECT_THROW(gw::parseJsonDocument(nested(gw::kJsonNestingLimit + 1, "[", "]"), true), std::runtime_error);
}

// jsonMember returns a reference to the member itself or, when it is absent, the fallback it was
// given. Comparing addresses shows nothing is copied and that emptyJsonObject gives the same
// object on every call.
TEST(JsonDocumentTest, MembersAreReadInPlace) {
    const ordered_json j = gw::parseJsonDocument(R"({"speed": {"taxi": 12}, "list": [1]})");
    EXPECT_EQ(&gw::jsonMember(j, "speed", gw::emptyJsonObject()), &j["speed"]);
    EXPECT_EQ(&gw::jsonMember(j, "none", gw::emptyJsonObject()), &gw::emptyJsonObject());
    EXPECT_TRUE(gw::emptyJsonObject().is_object() && gw::emptyJsonObject().empty());
    EXPECT_TRUE(gw::nullJson().is_null());
    // As for j.value(), a value that is no object has no members.
    EXPECT_THROW(gw::jsonMember(j["list"], "speed", gw::nullJson()), ordered_json::type_error);
}

}  // namespace

namespace {

// Documents from servers are refused past their limits while they are
// parsed, each with a reason that names the limit; a document at a limit is read.
TEST(JsonDocumentTest, ADocumentPastALimitIsRefusedWithItsReason) {
    // From the refusal texts: depth 3, 2 members per object, 6 values in all, and texts of at most
    // 4 bytes.
    const gw::JsonLimits limits{3, 2, 6, 4};
    struct Case {
        const char* text;
        const char* refusal;  // nullptr: read
    };
    // Each container counts as a value: [1,2,3,4,5] is 1+5=6 and is read, [1..6] is 7 and is
    // refused. [{a,b},{c,d}] counts 1+2+2×2=7. A repeated key counts before it collapses into one
    // member.
    const Case cases[] = {
        {R"({"a": 1, "b": 2})", nullptr},
        {R"({"a": 1, "b": 2, "c": 3})", "JSON object with more than 2 members"},
        {R"({"a": 1, "a": 2, "a": 3})", "JSON object with more than 2 members"},  // a repeated key counts
        {R"([{"a": 1, "b": 2}, {"c": 3, "d": 4}])", "JSON document with more than 6 values"},
        {R"([1, 2, 3, 4, 5])", nullptr},
        {R"([1, 2, 3, 4, 5, 6])", "JSON document with more than 6 values"},
        {R"(["abcd"])", nullptr},
        {R"(["abcde"])", "JSON text longer than 4 bytes"},
        {R"({"abcde": 1})", "JSON text longer than 4 bytes"},  // keys are texts too
        {R"([[["x"]]])", nullptr},
        {R"([[[[]]]])", "JSON document nested deeper than 3 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const ordered_json read = gw::parseJsonDocument(c.text, true, limits);
            EXPECT_EQ(c.refusal, nullptr) << "read";
            // A document that passes the limits reads the same as a plain parse, so the limits
            // only refuse and never alter.
            EXPECT_EQ(read, ordered_json::parse(c.text));
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.refusal);
        }
    }
}

TEST(JsonDocumentTest, WithoutLimitsOnlyTheNestingIsLimited) {
    std::string many = "{";
    for (int i = 0; i < 3000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"" + std::string(100, 'v') + "\"";
    many += "}";
    // 3000 members, each with a 100-byte text, are read when no limits are given.
    EXPECT_EQ(gw::parseJsonDocument(many, true).size(), 3000u);
}

}  // namespace
