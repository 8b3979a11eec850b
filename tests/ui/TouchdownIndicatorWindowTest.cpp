// The touchdown indicator's window drawn by the headless simulator: one line
// per record of the real indicator, oldest first, under the grey heading, in
// the format pilots read ("-350 fpm / +1.45 G").
#include <deque>

#include "MonitorWindowSupport.h"
#include "ui/TouchdownIndicatorWindow.h"

namespace {

using namespace monitorwindows;

TDI_Touchdown record(float minFpm, float maxG) {
    TDI_Touchdown t;
    t.start = 100;
    t.minFpm = minFpm;
    t.maxG = maxG;
    return t;
}

TEST(TouchdownIndicatorLines, OneLinePerRecordOldestFirstRoundedAsPilotsReadThem) {
    const struct {
        float fpm;
        float g;
        const char* line;
    } rows[] = {
        {-350.4f, 1.452f, "-350 fpm / +1.45 G"},
        {-350.6f, 1.455f, "-351 fpm / +1.46 G"},
        {-1234.5f, 0.984f, "-1234 fpm / +0.98 G"},  // half to even, as printf rounds
        {0, 0, "0 fpm / +0.00 G"},                   // a record without a measurement
        {12.0f, -0.5f, "12 fpm / -0.50 G"},
    };
    std::deque<TDI_Touchdown> records;
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        records.push_back(record(r.fpm, r.g));
        expected.push_back(r.line);
    }
    EXPECT_EQ(TouchdownIndicatorWindow::touchdownLines(records), expected);
    EXPECT_TRUE(TouchdownIndicatorWindow::touchdownLines({}).empty());
}

class TouchdownIndicatorWindowTest : public MonitorWindowTest {};

// The rows of the window that hold a colour, grouped into lines of text.
std::vector<std::pair<int, int>> textLines(const std::vector<bool>& rows) {
    std::vector<std::pair<int, int>> lines;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        if (!rows[y]) continue;
        if (!lines.empty() && lines.back().second >= y - 2)
            lines.back().second = y;
        else
            lines.push_back({y, y});
    }
    return lines;
}

TEST_F(TouchdownIndicatorWindowTest, TheIndicatorsRecordsAreListedUnderTheHeading) {
    GeneralConfig::Instance()->touchdownIndicatorEnabled = true;  // else the indicator measures nothing
    TouchdownIndicator* indicator = TouchdownIndicator::Instance();
    indicator->start();
    host().set("sim/flightmodel/failures/onground_any", 0);
    host().runFor(13.0);  // earlier records have aged out
    ASSERT_TRUE(indicator->getTouchdowns().empty());
    // A landing, a hop after the rollout and a second landing: two records.
    const struct {
        double seconds;
        int onGround;
        float g;
        float fpm;
    } flight[] = {{3.0, 1, 1.45f, -350.4f}, {1.0, 0, 1.0f, 200}, {3.0, 1, 1.2f, -90}};
    for (const auto& s : flight) {
        host().set("sim/flightmodel/failures/onground_any", s.onGround);
        host().set("sim/flightmodel2/misc/gforce_normal", s.g);
        host().set("kelvo/glideward/position/vertical_speed_agl_fpm", s.fpm);
        host().runFor(s.seconds);
    }
    ASSERT_EQ(TouchdownIndicatorWindow::touchdownLines(indicator->getTouchdowns()),
              (std::vector<std::string>{"-350 fpm / +1.45 G", "-90 fpm / +1.20 G"}));

    TouchdownIndicatorWindow& window = *TouchdownIndicatorWindow::Instance();
    window.show(true);
    host().runFrames(2);  // the first frame fits the height
    drawAndKeep(window, "touchdown-indicator");

    const simhost::WindowView v = view(window);
    EXPECT_EQ(v.right - v.left, 250);
    const Band heading = band(v, {153, 153, 153}, 25);
    EXPECT_GT(heading.pixels, 20);
    EXPECT_NEAR(heading.centre(), 125, 4);
    EXPECT_NEAR(band(v, {255, 255, 255}, 40).centre(), 125, 6);
    // Three lines of text; white only in the second and the third.
    std::vector<bool> text(v.top - v.bottom, false), white(v.top - v.bottom, false);
    for (int y = 0; y < v.top - v.bottom; ++y)
        for (int x = 8; x < v.right - v.left - 8; ++x) {
            const simhost::Pixel p = host().pixel(v.left + x, v.top - 1 - y);
            if (p.r > 110 && p.g > 110 && p.b > 110) text[y] = true;
            if (near(p, {255, 255, 255}, 40)) white[y] = true;
        }
    const auto lines = textLines(text);
    ASSERT_EQ(lines.size(), 3u) << "the heading and one line per record";
    const auto whiteLines = textLines(white);
    ASSERT_EQ(whiteLines.size(), 2u);
    EXPECT_GT(whiteLines[0].first, lines[0].second) << "the figures under the heading";
    EXPECT_LT(v.top - v.bottom, 100) << "fitted to the heading and two lines";
    window.hide();
}

}  // namespace
