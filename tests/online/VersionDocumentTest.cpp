// The version document read whole into values: defaults of absent keys, and
// the errors of a document of the wrong shape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "online/VersionDocument.h"

using nlohmann::ordered_json;
using semver::version;

// Every key is absent here, so each field shows its default: a zero version, empty texts, the
// report server off, and a supported range of 1.2.0 to 1.99.0.
TEST(VersionDocument, AnEmptyDocumentGivesTheDefaults) {
    const VersionDocument read = readVersionDocument(ordered_json::object());
    EXPECT_EQ(read.version, version(0, 0, 0));
    EXPECT_EQ(read.update_link, "");
    EXPECT_FALSE(read.reportServerEnabled);
    EXPECT_EQ(read.reportServerHost, "");
    EXPECT_EQ(read.reportServerTarget, "");
    EXPECT_EQ(read.minVersion, version(1, 2, 0));
    EXPECT_EQ(read.maxVersion, version(1, 99, 0));
    // The profile settings are read by their own function from the same document; when they are
    // absent, no custom profiles are used and the default ones are fallen back to.
    const AircraftProfileSource profiles = readAircraftProfileSource(ordered_json::object());
    EXPECT_FALSE(profiles.use_custom);
    EXPECT_TRUE(profiles.revert_to_default);
}

// Every known key holds a value unlike its default, and an unknown key ("other") sits beside them
// to show that it is passed over.
TEST(VersionDocument, AFullDocumentIsReadWhole) {
    const auto document = ordered_json::parse(R"({
        "plugin_version": {"semver": "1.4.0-beta.2", "update_link": "https://example.org/dl"},
        "va": {
            "report_server": {"enabled": true, "host": "127.0.0.1", "target": "/api/reports",
                              "semver": {"min": "1.3.0", "max": "1.3.9"}},
            "aircraft_profiles": {"use_custom": true, "revert_to_default": false}
        },
        "other": [1, 2, 3]
    })");
    const VersionDocument read = readVersionDocument(document);
    // The text 1.4.0-beta.2 reads as release 1.4.0 with prerelease kind beta and number 2.
    EXPECT_EQ(read.version, version(1, 4, 0, semver::prerelease::beta, 2));
    EXPECT_EQ(read.update_link, "https://example.org/dl");
    EXPECT_TRUE(read.reportServerEnabled);
    EXPECT_EQ(read.reportServerHost, "127.0.0.1");
    EXPECT_EQ(read.reportServerTarget, "/api/reports");
    EXPECT_EQ(read.minVersion, version(1, 3, 0));
    EXPECT_EQ(read.maxVersion, version(1, 3, 9));
    // The same document is read again, this time for the settings under va.aircraft_profiles.
    const AircraftProfileSource profiles = readAircraftProfileSource(document);
    EXPECT_TRUE(profiles.use_custom);
    EXPECT_FALSE(profiles.revert_to_default);
}

// A value of the wrong JSON type throws the library's exception, even a null or the integer 1
// where a boolean belongs. A well-formed string that is not a valid version throws
// std::invalid_argument instead, so a caller can tell the two apart.
TEST(VersionDocument, AWronglyShapedDocumentIsAnError) {
    struct Case {
        const char* document;
        bool jsonError;  // else an invalid version text
    };
    // The first twelve cases are JSON of the wrong shape: a top level that is not an object, an
    // array or null in place of an object, and numbers or texts in place of booleans or strings.
    // The last three are strings that do not parse as versions, such as one with two parts or one
    // with build metadata.
    const Case cases[] = {
        {R"([])", true},
        {R"("text")", true},
        {R"(null)", true},
        {R"({"va": []})", true},
        {R"({"va": null})", true},
        {R"({"plugin_version": "1.3.3"})", true},
        {R"({"plugin_version": {"semver": 133}})", true},
        {R"({"plugin_version": {"update_link": false}})", true},
        {R"({"va": {"report_server": {"enabled": "yes"}}})", true},
        {R"({"va": {"report_server": {"enabled": 1}}})", true},
        {R"({"va": {"report_server": {"host": ["a"]}}})", true},
        {R"({"va": {"report_server": {"semver": {"min": null}}}})", true},
        {R"({"plugin_version": {"semver": "1.3"}})", false},
        {R"({"va": {"report_server": {"semver": {"min": "1.2"}}}})", false},
        {R"({"va": {"report_server": {"semver": {"max": "2.0.0+build"}}}})", false},
    };
    for (const Case& c : cases) {
        const auto document = ordered_json::parse(c.document);
        // The exception must be of the named type, so a version error that surfaced as a JSON
        // exception, or the reverse, fails the case; the document text is printed with any
        // failure.
        if (c.jsonError)
            EXPECT_THROW(readVersionDocument(document), ordered_json::exception) << c.document;
        else
            EXPECT_THROW(readVersionDocument(document), std::invalid_argument) << c.document;
    }
    // The profile settings have their own reader, so their wrong shapes are checked through it: an
    // array in place of the object, the string "true" and the number 0 in place of booleans.
    for (const char* document : {R"({"va": {"aircraft_profiles": []}})",
                                 R"({"va": {"aircraft_profiles": {"use_custom": "true"}}})",
                                 R"({"va": {"aircraft_profiles": {"revert_to_default": 0}}})"})
        EXPECT_THROW(readAircraftProfileSource(ordered_json::parse(document)),
                     ordered_json::exception)
            << document;
}
