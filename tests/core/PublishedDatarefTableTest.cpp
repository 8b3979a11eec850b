// The table of published datarefs against the list another plug-in sees
// (PublishedDatarefs.h, written out on purpose), and the groups the handler
// resets together.
#include <gtest/gtest.h>

#include <string>

#include "PublishedDatarefs.h"
#include "core/PublishedDatarefTable.h"

namespace {
XPLMDataTypeID typeId(PublishedType type) {
    switch (type) {
        case PublishedType::Int:
            return xplmType_Int;
        case PublishedType::Float:
            return xplmType_Float;
        case PublishedType::Text:
            return xplmType_Data;
    }
    return xplmType_Unknown;
}
}  // namespace

TEST(PublishedDatarefTable, NamesAndTypesInRegistrationOrder) {
    const auto& table = publishedDatarefs();
    const auto& expected = published::all();
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, expected[i].name) << "row " << i;
        EXPECT_EQ(typeId(table[i].type), expected[i].type) << table[i].name;
    }
}

// Each source feeds one run of rows, which its reset clears: the flight path
// 9 to 12, the runway 13 to 20, the localizer 21 to 33, the glideslope 34 to 46.
TEST(PublishedDatarefTable, EachSourceIsOneRunOfRows) {
    struct Case {
        PublishedSource source;
        std::size_t first, last;  // numbered from 1
    };
    const Case cases[] = {
        {PublishedSource::Aircraft, 1, 8},    {PublishedSource::FlightPath, 9, 12},
        {PublishedSource::Runway, 13, 20},    {PublishedSource::Localizer, 21, 33},
        {PublishedSource::Glideslope, 34, 46},
    };
    const auto& table = publishedDatarefs();
    for (const Case& c : cases)
        for (std::size_t number = 1; number <= table.size(); ++number)
            EXPECT_EQ(table[number - 1].source == c.source, number >= c.first && number <= c.last)
                << table[number - 1].name;
}

// The two navaid groups hold the same values in the same order; the rows the
// handler names are the rows of those names.
TEST(PublishedDatarefTable, RowsByWhatTheyHold) {
    struct Case {
        Published row;
        const char* name;
    };
    const Case cases[] = {
        {Published::AltitudeMslFt, "kelvo/glideward/position/altitude_msl_ft"},
        {Published::PitchGround, "kelvo/glideward/postion/pitch_ground"},
        {Published::AirportIcao, "kelvo/glideward/live/airport/icao"},
        {Published::RunwayCrosswindKn, "kelvo/glideward/live/runway/cwc_kn"},
        {Published::LocalizerFirst, "kelvo/glideward/live/app/loc/type"},
        {navaidRow(Published::LocalizerFirst, NavaidValue::BearingMagOrAngle),
         "kelvo/glideward/live/app/loc/bearing_mag"},
        {navaidRow(Published::LocalizerFirst, NavaidValue::Distance), "kelvo/glideward/live/app/loc/distance"},
        {Published::GlideslopeFirst, "kelvo/glideward/live/app/gs/type"},
        {navaidRow(Published::GlideslopeFirst, NavaidValue::BearingMagOrAngle),
         "kelvo/glideward/live/app/gs/angle"},
        {navaidRow(Published::GlideslopeFirst, NavaidValue::Distance), "kelvo/glideward/live/app/gs/distance"},
    };
    for (const Case& c : cases) EXPECT_STREQ(publishedDataref(c.row).name, c.name);

    for (std::size_t value = 0; value < 13; ++value) {
        const auto nameIn = [value](Published first) {
            const std::string name = publishedDataref(navaidRow(first, static_cast<NavaidValue>(value))).name;
            return name.substr(name.rfind('/'));
        };
        if (value == static_cast<std::size_t>(NavaidValue::BearingMagOrAngle)) continue;
        EXPECT_EQ(nameIn(Published::LocalizerFirst), nameIn(Published::GlideslopeFirst)) << value;
    }
}
