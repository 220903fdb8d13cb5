// The Fonts page's arithmetic: products truncated toward zero and held to their target's range,
// the font array derived piece by piece, and the factor's spin steps as they go through the
// text shown in the page's edit.

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "switcher/app/FontScale.h"

namespace {

TEST(FontScale, MetricsAreTruncatedAndHeldToTheirRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        DWORD value;
        double factor;
        DWORD want;
    } cases[] = {
        {13, 1.5, 19},
        {900, 1.5, 1350},
        {800, 1.5, 1200},
        {650, 1.4, 909}, // the double product is 909.9999999999999
        {0, 2.0, 0},
        {1, 1.9999, 1},
        {13, -1.0, 0},
        {4294967295u, 1.0, 4294967295u},
        {4294967295u, 2.0, 4294967295u},
        {3000000000u, 1.5, 4294967295u},
        {7, 1e300, 4294967295u},
        {7, -1e300, 0},
        {7, nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " x " + std::to_string(c.factor));
        EXPECT_EQ(ScaleMetric(c.value, c.factor), c.want);
    }
}

TEST(FontScale, FontArrayIsDerivedPieceByPiece) {
    struct Case {
        const char16_t* array;
        double factor;
        const char16_t* want;
    } cases[] = {
        {u"500,600,650,800,1000", 1.5, u"750,900,975,1200,1500"},
        {u"650", 1.4, u"909"},
        {u" 500,abc,,1000", 1.5, u"750,0,0,1500"},
        {u"", 1.5, u"0"},
        {u"500,", 1.5, u"750,0"},
        {u",", 2.0, u"0,0"},
        {u"\t+20x,-20,12abc,- 3", 1.5, u"30,-30,18,0"},
        {u"-7", 1.5, u"-10"}, // toward zero, not down
        // Held to the signed 32-bit range, whether the piece or the product leaves it.
        {u"2000000000", 2.0, u"2147483647"},
        {u"-2000000000", 2.0, u"-2147483648"},
        {u"99999999999999999999", 1.0, u"2147483647"},
        {u"-99999999999999999999", 1.0, u"-2147483648"},
        {u"5,6", 1e300, u"2147483647,2147483647"},
        {u"5", -1.0, u"-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.array, c.array + std::char_traits<char16_t>::length(c.array)));
        EXPECT_EQ(ScaleFontArray(c.array, c.factor), c.want);
    }
}

// The page shows the factor with "%.15g" and takes it back from that text before each step.
std::string Shown(double factor) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 15, factor);
    return text;
}

TEST(FontScale, SpinStepsGoThroughTheShownText) {
    struct Case {
        const char* start;
        int delta; // negative: the up arrow under the control's default range
        std::vector<std::string> shown;
    } cases[] = {
        {"1.5", -1, {"1.6", "1.7", "1.8", "1.9", "2", "2"}},
        {"1.5", +1, {"1.4", "1.3", "1.2", "1.1", "1", "1"}},
        {"1.95", -1, {"2.05"}},
        {"1.05", +1, {"0.95"}},
        {"2", +1, {"1.9"}},
        {"1", -1, {"1.1"}},
        {"0.5", -1, {"0.6"}}, // below the range: up still raises it
        {"3", -1, {"3"}},     // above it: up stops
        {"3", 0, {"2.9"}},    // a zero delta counts as down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " delta " + std::to_string(c.delta));
        std::string text = c.start;
        for (const std::string& want : c.shown) {
            text = Shown(StepScale(std::strtod(text.c_str(), nullptr), c.delta));
            EXPECT_EQ(text, want);
        }
    }
}

} // namespace
