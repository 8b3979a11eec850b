/*
 * Checks that version text parses into major, minor, patch, prerelease kind and number, that every
 * refused text throws one fixed message, that a version writes back as text, and how versions
 * order. Parsing accepts leading zeros and any letter case in the prerelease kind. It refuses any
 * part above 255, a missing part, build metadata and unknown or shortened kinds. A prerelease
 * ranks below its release, and a prerelease with no number equals the same one with number 0.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "online/semver.h"

using semver::prerelease;
using semver::version;

// Fields are compared one by one so that a failure names the field that differs; "rc" with no
// number reads as number 0.
TEST(SemverTest, ParsesValidTexts) {
    struct Case { const char* text; version expected; };
    const Case cases[] = {
        {"1.3.3", version(1, 3, 3)},
        {"01.2.003", version(1, 2, 3)},
        {"1.2.3-rc", version(1, 2, 3, prerelease::rc, 0)},
        {"1.2.3-BETA.2", version(1, 2, 3, prerelease::beta, 2)},
        {"1.2.3-Rc.1", version(1, 2, 3, prerelease::rc, 1)},
        {"1.2.3-rC.1", version(1, 2, 3, prerelease::rc, 1)},
        {"0.0.0", version(0, 0, 0)},
        {"255.255.255-rc.255", version(255, 255, 255, prerelease::rc, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const version v = semver::from_string(c.text);
        EXPECT_EQ(v.major, c.expected.major);
        EXPECT_EQ(v.minor, c.expected.minor);
        EXPECT_EQ(v.patch, c.expected.patch);
        EXPECT_EQ(v.prerelease_type, c.expected.prerelease_type);
        EXPECT_EQ(v.prerelease_number, c.expected.prerelease_number);
    }
}

// Each text is refused with std::invalid_argument and the same message, whatever the fault: an
// empty text, two or four parts, a number above 255, build metadata, an unknown or shortened kind,
// a dot with no number after it, or a leading space.
TEST(SemverTest, RejectsInvalidTextsWithTheFixedMessage) {
    for (const char* text : {"", "1.2", "1.2.", "1.2.256", "1.2.3.4", "1.2.3+7", "1.2.3-gamma",
                             "1.2.3-rc.", "1.2.3-rc.1a", " 1.2.3", "1.2.3-", "1.2.3-al",
                             "1.2.3-r", "1.2.3-alp", "1.2.3-rc.256", "1.2.3-rc-rc", "1..3.3"}) {
        SCOPED_TRACE(text);
        try {
            semver::from_string(text);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "semver::version::from_string invalid version.");
        }
    }
}

// A default-built version writes as 0.1.0, not 0.0.0. Prerelease number 0 is left out of the text,
// so rc.0 writes as plain rc.
TEST(SemverTest, WritesTextForm) {
    EXPECT_EQ(version(1, 3, 3).to_string(), "1.3.3");
    EXPECT_EQ(version().to_string(), "0.1.0");
    EXPECT_EQ(semver::from_string("1.2.3-rc.0").to_string(), "1.2.3-rc");
    EXPECT_EQ(version(1, 2, 3, prerelease::alpha, 4).to_string(), "1.2.3-alpha.4");
}

// Each version ranks below the next: kinds run alpha, beta, rc; numbers compare within a kind; the
// release ranks above its prereleases; and the next patch's prerelease is above all of them.
TEST(SemverTest, OrdersPrereleasesBelowTheRelease) {
    const version ordered[] = {
        semver::from_string("1.3.3-alpha"), semver::from_string("1.3.3-alpha.1"),
        semver::from_string("1.3.3-beta"),  semver::from_string("1.3.3-rc.2"),
        semver::from_string("1.3.3-rc.9"),  semver::from_string("1.3.3"),
        semver::from_string("1.3.4-alpha")};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(ordered[i], ordered[i + 1]) << i;
        EXPECT_GT(ordered[i + 1], ordered[i]) << i;
        EXPECT_NE(ordered[i], ordered[i + 1]) << i;
    }
    EXPECT_NE(semver::from_string("1.2.0"), semver::from_string("1.2.0-alpha.0"));
    EXPECT_EQ(semver::from_string("1.2.0-alpha"), semver::from_string("1.2.0-alpha.0"));
    EXPECT_LE(version(1, 3, 3), version(1, 3, 3));
    EXPECT_GE(version(1, 3, 3), version(1, 3, 3));
}
