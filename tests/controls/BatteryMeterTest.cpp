#include "DesktopPreferences.h"
#include "DesktopSchemes.h"
#include "DesktopScopes.h"
#include "GDIpBatteryMeter.h"
#include "RenderHelpers.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

enum class Px { Transparent, Border, Inner, Low, Medium, High, Other };

const char* name(Px p) {
    switch (p) {
    case Px::Transparent:
        return "transparent";
    case Px::Border:
        return "border";
    case Px::Inner:
        return "inner";
    case Px::Low:
        return "low";
    case Px::Medium:
        return "medium";
    case Px::High:
        return "high";
    case Px::Other:
        return "other";
    }
    return "?";
}

// What a pixel of the gauge shows, with smallMeter's colours (grey 0x666666 outline, white cell, red,
// yellow and green 34/153/34 fills, each lightened towards the top).
Px classify(const QColor& c) {
    if (c.alpha() < 128)
        return Px::Transparent;
    const int r = c.red(), g = c.green(), b = c.blue();
    const int hi = qMax(r, qMax(g, b)), lo = qMin(r, qMin(g, b));
    if (hi - lo < 30)
        return hi < 160 ? Px::Border : Px::Inner;
    if (r > 200 && g < 160 && b < 160)
        return Px::Low;
    if (r > 200 && g > 200 && b < 160)
        return Px::Medium;
    if (g > r + 60 && g > b + 60)
        return Px::High;
    return Px::Other;
}

bool isFill(Px p) {
    return p == Px::Low || p == Px::Medium || p == Px::High;
}

// Fill width seen on one row of the fill area (x from 4), checking that nothing else on the row is fill.
int measuredFill(const QImage& image, int row = 9) {
    int width = 0;
    while (4 + width < 71 && isFill(classify(logicalPixel(image, 4 + width, row))))
        ++width;
    for (int x = 0; x < 71; ++x) {
        const bool inRun = x >= 4 && x < 4 + width;
        EXPECT_EQ(isFill(classify(logicalPixel(image, x, row))), inRun) << "column " << x;
    }
    return width;
}

// A small gauge, 71 x 18, of 15 segments of 4 pixels: the main window's design, whose own meter
// MainFormTest checks. The geometry tests here rely on these numbers.
std::unique_ptr<TGDIpBatteryMeter> smallMeter() {
    auto m = std::make_unique<TGDIpBatteryMeter>();
    m->setInnerColour(TColor{0xFFFFFF});
    m->setBorderColour(TColor{0x666666});
    m->setLowColour(TColor{0x0000FF});
    m->setMediumColour(TColor{0x00FFFF});
    m->setHighColour(TColor{0x229922});
    m->setInnerDarken(35);
    m->setMeterLighten(75);
    m->setNumSegments(15);
    m->setSegmentWidth(4);
    m->setBorderSize(2);
    m->setNubWidth(3);
    m->setInnerGap(2);
    m->setIsCharging(false);
    m->setPosition(75);
    m->resize(m->width(), 18);
    return m;
}

} // namespace

TEST(BatteryMeter, DefaultsGiveA116By25Control) {
    TGDIpBatteryMeter meter;
    EXPECT_EQ(meter.size(), QSize(116, 25));
    EXPECT_EQ(meter.Position(), 100);
    EXPECT_FALSE(meter.IsCharging());
    EXPECT_EQ(meter.UpdateInterval(), 500);
    // Default colours: a full meter is green (toolkit 0x008000) on grey, white cell.
    const QImage image = renderWidget(meter);
    EXPECT_TRUE(near(logicalPixel(image, 1, 1), 128, 128, 128));
    EXPECT_TRUE(near(logicalPixel(image, 8, 18), 0, 128, 0, 8));
}

TEST(BatteryMeter, SmallSettingsGive71By18) {
    auto meter = smallMeter();
    EXPECT_EQ(meter->size(), QSize(71, 18));
}

TEST(BatteryMeter, FillWidthAndColourByLevel) {
    struct Case {
        int position;
        int width;
        Px colour;
    };
    auto meter = smallMeter();
    for (const Case& c :
         {Case{0, 0, Px::Inner}, Case{25, 15, Px::Low}, Case{26, 16, Px::Medium}, Case{50, 30, Px::Medium},
          Case{74, 44, Px::Medium}, Case{75, 45, Px::High}, Case{100, 60, Px::High}}) {
        SCOPED_TRACE(c.position);
        meter->setPosition(c.position);
        const QImage image = renderWidget(*meter);
        EXPECT_EQ(measuredFill(image), c.width);
        // Colour on the fill's bottom row, and on its top row (lightened, same hue).
        EXPECT_EQ(classify(logicalPixel(image, 4, 13)), c.colour)
            << name(classify(logicalPixel(image, 4, 13)));
        EXPECT_EQ(classify(logicalPixel(image, 4, 4)), c.colour);
    }
}

TEST(BatteryMeter, FillWidthRoundsHalfToEven) {
    // One segment of 10 pixels: 25 % is 2.5 pixels, 35 % 3.5, 45 % 4.5.
    auto meter = smallMeter();
    meter->setNumSegments(1);
    meter->setSegmentWidth(10);
    for (auto [position, width] : {std::pair{25, 2}, std::pair{35, 4}, std::pair{45, 4}, std::pair{15, 2}}) {
        meter->setPosition(position);
        const QImage image = renderWidget(*meter);
        int run = 0;
        while (isFill(classify(logicalPixel(image, 4 + run, 9))))
            ++run;
        EXPECT_EQ(run, width) << position;
    }
}

TEST(BatteryMeter, LevelsOutsideTheRangeStayInsideTheGauge) {
    auto meter = smallMeter();
    meter->setPosition(150);
    EXPECT_EQ(meter->Position(), 150);
    QImage image = renderWidget(*meter);
    EXPECT_EQ(measuredFill(image), 60);
    EXPECT_EQ(classify(logicalPixel(image, 66, 9)), Px::Border);
    EXPECT_EQ(classify(logicalPixel(image, 69, 9)), Px::Border);
    meter->setPosition(-20);
    image = renderWidget(*meter);
    EXPECT_EQ(measuredFill(image), 0);
}

TEST(BatteryMeter, BodyCellAndGradients) {
    auto meter = smallMeter();
    meter->setPosition(50);
    const QImage image = renderWidget(*meter);
    // Outline: rows 0-1 and 16-17, columns 0-1 and 66-67.
    for (QPoint p :
         {QPoint(0, 0), QPoint(1, 1), QPoint(67, 17), QPoint(66, 9), QPoint(35, 16), QPoint(35, 1)})
        EXPECT_TRUE(near(logicalPixel(image, p.x(), p.y()), 0x66, 0x66, 0x66)) << p.x() << "," << p.y();
    // The cell is darkened by 35 at its top and almost white at its bottom; the gap beside the fill
    // (column 65) and right of it (column 40) both show it.
    for (int x : {40, 65}) {
        const QColor top = logicalPixel(image, x, 2);
        const QColor bottom = logicalPixel(image, x, 15);
        EXPECT_NEAR(top.red(), 222, 4) << x;
        EXPECT_GE(bottom.red(), 250) << x;
        EXPECT_EQ(top.red(), top.blue());
    }
    // The fill is lightened by 75 at its top: yellow 255/255/0 shows blue near 75 there, near 0 below.
    EXPECT_NEAR(logicalPixel(image, 10, 4).blue(), 68, 8);
    EXPECT_LE(logicalPixel(image, 10, 13).blue(), 10);
}

TEST(BatteryMeter, NubHeightIsAThirdOfTheHeightCentred) {
    struct Case {
        int height;
        int firstRow; // -1: no nub
        int rows;
    };
    auto meter = smallMeter();
    for (const Case& c : {Case{18, 6, 6}, Case{25, 8, 8}, Case{10, 4, 3}, Case{2, -1, 0}}) {
        SCOPED_TRACE(c.height);
        meter->resize(meter->width(), c.height);
        const QImage image = renderWidget(*meter);
        for (int y = 0; y < c.height; ++y) {
            const bool inNub = c.firstRow >= 0 && y >= c.firstRow && y < c.firstRow + c.rows;
            for (int x = 68; x < 71; ++x)
                EXPECT_EQ(logicalPixel(image, x, y).alpha(), inNub ? 255 : 0) << x << "," << y;
            // Column 67 is the body, always painted.
            EXPECT_EQ(logicalPixel(image, 67, y).alpha(), 255);
        }
    }
}

TEST(BatteryMeter, ChargingSteps60PercentFromNineSegmentsToFullAndBack) {
    auto meter = smallMeter();
    meter->setPosition(60);
    meter->setIsCharging(true);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i)
        seen.push_back(measuredFill(renderWidget(*meter)));
    EXPECT_EQ(seen, (std::vector<int>{36, 40, 44, 48, 52, 56, 60, 36, 40}));
    // Charging always shows the high colour, even below 25 %.
    EXPECT_EQ(classify(logicalPixel(renderWidget(*meter), 4, 13)), Px::High);
}

TEST(BatteryMeter, ChargingSteps5PercentRestartFromNothing) {
    auto meter = smallMeter();
    meter->setPosition(5);
    meter->setIsCharging(true);
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i)
        seen.push_back(measuredFill(renderWidget(*meter)));
    EXPECT_EQ(seen, (std::vector<int>{24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 0, 4}));
    const QImage partial = renderWidget(*meter);
    EXPECT_EQ(measuredFill(partial), 8);
    EXPECT_EQ(classify(logicalPixel(partial, 4, 13)), Px::High);
}

TEST(BatteryMeter, ChargingAtFullStaysFullAndLeavesTheStepAlone) {
    auto meter = smallMeter();
    meter->setPosition(60);
    meter->setIsCharging(true);
    EXPECT_EQ(measuredFill(renderWidget(*meter)), 36);
    meter->setPosition(100);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(measuredFill(renderWidget(*meter)), 60);
    // The step counter stayed at 9 segments through the full paints.
    meter->setPosition(60);
    EXPECT_EQ(measuredFill(renderWidget(*meter)), 40);
}

TEST(BatteryMeter, SwitchingChargingOnRestartsAtTheLevelAndOffShowsTheLevel) {
    auto meter = smallMeter();
    meter->setPosition(60);
    meter->setIsCharging(true);
    for (int i = 0; i < 4; ++i)
        renderWidget(*meter);
    meter->setIsCharging(false);
    EXPECT_EQ(measuredFill(renderWidget(*meter)), 36);
    EXPECT_EQ(classify(logicalPixel(renderWidget(*meter), 4, 13)), Px::Medium);
    meter->setIsCharging(true);
    EXPECT_EQ(measuredFill(renderWidget(*meter)), 36);
}

TEST(BatteryMeter, NoSegmentsWhileChargingShowsFull) {
    // Guards the segment width's division: zero segments must not crash the paint.
    auto meter = smallMeter();
    meter->setNumSegments(0);
    meter->setSegmentWidth(4);
    meter->setPosition(40);
    meter->setIsCharging(true);
    ASSERT_EQ(meter->width(), 11);
    const QImage image = renderWidget(*meter);
    EXPECT_EQ(classify(logicalPixel(image, 2, 9)), Px::Inner);
}

TEST(BatteryMeter, SizingPropertiesChangeTheWidthAtOnce) {
    struct Case {
        const char* property;
        void (TGDIpBatteryMeter::*setter)(int);
        int value;
        int width;
    };
    for (const Case& c : {Case{"NumSegments", &TGDIpBatteryMeter::setNumSegments, 10, 51},
                          Case{"SegmentWidth", &TGDIpBatteryMeter::setSegmentWidth, 6, 101},
                          Case{"BorderSize", &TGDIpBatteryMeter::setBorderSize, 3, 73},
                          Case{"NubWidth", &TGDIpBatteryMeter::setNubWidth, 5, 73},
                          Case{"InnerGap", &TGDIpBatteryMeter::setInnerGap, 0, 67}}) {
        auto meter = smallMeter();
        (meter.get()->*c.setter)(c.value);
        EXPECT_EQ(meter->width(), c.width) << c.property;
        EXPECT_EQ(meter->height(), 18) << c.property;
        // The derived width stays the control's width when someone tries to resize it.
        meter->resize(200, 18);
        EXPECT_EQ(meter->width(), c.width) << c.property;
    }
}

TEST(BatteryMeter, PaintingWritersRepaintOnlyOnChange) {
    struct Case {
        const char* property;
        std::function<void(TGDIpBatteryMeter&)> same;
        std::function<void(TGDIpBatteryMeter&)> changed;
    };
    const std::vector<Case> cases = {
        {"InnerColour", [](auto& m) { m.setInnerColour(TColor{0xFFFFFF}); },
         [](auto& m) {
             m.setInnerColour(TColor{0xEEEEEE});
         }},
        {"BorderColour", [](auto& m) { m.setBorderColour(TColor{0x666666}); },
         [](auto& m) {
             m.setBorderColour(TColor{0});
         }},
        {"LowColour", [](auto& m) { m.setLowColour(TColor{0x0000FF}); },
         [](auto& m) {
             m.setLowColour(TColor{1});
         }},
        {"MediumColour", [](auto& m) { m.setMediumColour(TColor{0x00FFFF}); },
         [](auto& m) {
             m.setMediumColour(TColor{1});
         }},
        {"HighColour", [](auto& m) { m.setHighColour(TColor{0x229922}); },
         [](auto& m) {
             m.setHighColour(TColor{1});
         }},
        {"InnerDarken", [](auto& m) { m.setInnerDarken(35); },
         [](auto& m) {
             m.setInnerDarken(10);
         }},
        {"MeterLighten", [](auto& m) { m.setMeterLighten(75); },
         [](auto& m) {
             m.setMeterLighten(10);
         }},
        {"Position", [](auto& m) { m.setPosition(75); },
         [](auto& m) {
             m.setPosition(30);
         }},
        {"IsCharging", [](auto& m) { m.setIsCharging(false); },
         [](auto& m) {
             m.setIsCharging(true);
         }},
    };
    for (const Case& c : cases) {
        auto meter = smallMeter();
        meter->setUpdateInterval(60 * 60 * 1000); // keep the animation out of the count
        PaintCounter paints(*meter);
        meter->show();
        ASSERT_TRUE(waitFor([&] { return paints.count > 0; })) << c.property;
        flushPaints();
        const int before = paints.count;
        c.same(*meter);
        flushPaints();
        EXPECT_EQ(paints.count, before) << c.property << " unchanged";
        c.changed(*meter);
        EXPECT_TRUE(waitFor([&] { return paints.count > before; })) << c.property << " changed";
    }
}

TEST(BatteryMeter, ColourWritersPaintTheNewColour) {
    auto meter = smallMeter();
    meter->setHighColour(TColor{0xFF0000}); // blue in the toolkit layout
    meter->setMeterLighten(0);
    const QImage image = renderWidget(*meter);
    EXPECT_TRUE(near(logicalPixel(image, 10, 9), 0, 0, 255));
    meter->setBorderColour(TColor{0x0000C0});
    EXPECT_TRUE(near(logicalPixel(renderWidget(*meter), 0, 0), 0xC0, 0, 0));
}

TEST(BatteryMeter, TimerAnimatesOnlyWhileCharging) {
    auto meter = smallMeter();
    meter->setUpdateInterval(5);
    auto* timer = meter->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    PaintCounter paints(*meter);
    meter->show();
    ASSERT_TRUE(waitFor([&] { return paints.count > 0; }));
    flushPaints();

    // Not charging: the timer keeps running and paints nothing.
    QSignalSpy ticks(timer, &QTimer::timeout);
    const int idle = paints.count;
    ASSERT_TRUE(waitFor([&] { return ticks.count() >= 5; }));
    flushPaints();
    EXPECT_EQ(paints.count, idle);

    meter->setIsCharging(true);
    const int start = paints.count;
    EXPECT_TRUE(waitFor([&] { return paints.count >= start + 5; }));
}

TEST(BatteryMeter, DrawsSharplyAtScaleTwo) {
    // Every logical pixel becomes a 2 x 2 block of the same kind: edges stay on whole logical pixels.
    auto meter = smallMeter();
    for (int position : {25, 50, 75}) {
        meter->setPosition(position);
        const QImage one = renderWidget(*meter, 1.0);
        const QImage two = renderWidget(*meter, 2.0);
        ASSERT_EQ(two.size(), QSize(142, 36));
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 71; ++x) {
                const Px expected = classify(one.pixelColor(x, y));
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        ASSERT_EQ(classify(two.pixelColor(2 * x + dx, 2 * y + dy)), expected)
                            << position << "% at " << x << "," << y;
            }
    }
}

TEST(BatteryMeter, HintText) {
    EXPECT_EQ(batteryHintText(75), QStringLiteral("75% charge"));
    EXPECT_EQ(batteryHintText(0), QStringLiteral("0% charge"));
    EXPECT_EQ(batteryPercentText(60), QStringLiteral("60 %"));
}

namespace {

// The high-contrast gauge of smallMeter at a level as renderBatteryMeter draws it, with or without its
// percentage: what lies under the text.
QImage highContrastRender(TGDIpBatteryMeter& meter, int position, ARGB fill, bool withText) {
    const TBatteryMeterGeometry geo = batteryMeterGeometry(meter.size(), 2, 3, 2);
    TBatteryMeterLook look;
    look.innerCol = colourToARGB(meter.InnerColour());
    look.borderCol = colourToARGB(meter.BorderColour());
    look.innerDarken = meter.InnerDarken();
    look.meterLighten = meter.MeterLighten();
    look.fillWidth = meterFillWidth(position, geo.fillArea.width());
    look.fillColour = fill;
    look.highContrast = true;
    if (withText)
        look.text = batteryPercentText(position);
    look.font = meter.font();
    return renderBatteryMeter(meter.size(), 1.0, geo, look);
}

// Where the text of a paint is: the pixels that differ from the same paint without it, by the part of
// the gauge under them, counting those that read at 4.5:1 or more on what they cover.
struct TTextPixels {
    int onFill = 0;  // readable ones over the fill
    int onCell = 0;  // readable ones over the empty cell, beside the level's frame
    int changed = 0; // all pixels the text changed
    int outsideCell = 0;
};

TTextPixels textPixels(const QImage& painted, const QImage& under, const QRect& fill) {
    TTextPixels t;
    const QRect cell(2, 2, 64, 14);
    const QRect frame = fill.isEmpty() ? QRect() : fill.adjusted(-1, -1, 1, 1);
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QColor a = painted.pixelColor(x, y);
            const QColor b = under.pixelColor(x, y);
            if (a == b)
                continue;
            ++t.changed;
            if (!cell.contains(x, y))
                ++t.outsideCell;
            if (contrastRatio(a, b) < 4.5)
                continue;
            if (fill.contains(x, y))
                ++t.onFill;
            else if (!frame.contains(x, y))
                ++t.onCell;
        }
    return t;
}

bool isBlack(const QColor& c) {
    return near(c, 0, 0, 0, 0);
}

} // namespace

// A desktop whose scheme is high contrast gets the level framed and its percentage as text; light and
// dark schemes get the designed gauge, pixel for pixel.
TEST(BatteryMeter, HighContrastSchemeFramesTheLevelAndShowsItsPercentage) {
    auto meter = smallMeter();
    meter->setPosition(60);
    const QImage light = renderWidget(*meter);
    {
        ScopedAppPalette dark(DesktopSchemes::darkPalette());
        EXPECT_EQ(renderWidget(*meter), light) << "a dark scheme is not a high-contrast one";
    }
    ScopedAppPalette high(DesktopSchemes::highContrastPalette());
    const QImage painted = renderWidget(*meter);
    const QImage under = highContrastRender(*meter, 60, colourToARGB(meter->MediumColour()), false);
    // The 36-pixel fill at x 4, framed in black one pixel around it, in the inner gap; where the text
    // crosses the frame's right edge it is drawn in white.
    const QRect fill(4, 4, 36, 10);
    for (int x = 3; x <= 40; ++x) {
        EXPECT_TRUE(isBlack(painted.pixelColor(x, 3))) << "frame's top at " << x;
        EXPECT_TRUE(isBlack(painted.pixelColor(x, 14))) << "frame's bottom at " << x;
        EXPECT_FALSE(isBlack(light.pixelColor(x, 3))) << "the designed gauge has no frame, " << x;
    }
    int rightEdge = 0;
    for (int y = 3; y <= 14; ++y) {
        EXPECT_TRUE(isBlack(painted.pixelColor(3, y))) << "frame's left at " << y;
        EXPECT_TRUE(isBlack(under.pixelColor(40, y))) << "frame's right at " << y;
        rightEdge += isBlack(painted.pixelColor(40, y)) ? 1 : 0;
    }
    EXPECT_GE(rightEdge, 6);
    EXPECT_EQ(painted.pixelColor(70, 2).alpha(), 0) << "beside the nub the parent still shows";
    EXPECT_TRUE(near(painted.pixelColor(0, 9), 0x66, 0x66, 0x66, 0)) << "the outline keeps its colour";

    // "60 %" straddles the level's edge: readable over the fill and over the empty cell.
    const TTextPixels text = textPixels(painted, under, fill);
    EXPECT_GE(text.onFill, 10);
    EXPECT_GE(text.onCell, 5);
    EXPECT_EQ(text.outsideCell, 0);
}

// Each part of the percentage is black or white for what lies under it, so it reads at 4.5:1 or more
// on any colours the gauge is given, at every level and while charging.
TEST(BatteryMeter, HighContrastPercentageReadsOnWhateverLiesUnderIt) {
    struct Colours {
        const char* name;
        TColor inner;
        TColor low;
        TColor medium;
        TColor high;
    };
    struct Level {
        int position;
        bool onFill;
        bool onCell;
    };
    ScopedAppPalette high(DesktopSchemes::highContrastPalette());
    for (const Colours& colours :
         {Colours{"designed", TColor{0xFFFFFF}, TColor{0x0000FF}, TColor{0x00FFFF}, TColor{0x229922}},
          // Greys near the middle, where neither black nor white reads well.
          Colours{"mid greys", TColor{0x202020}, TColor{0x777777}, TColor{0x767676}, TColor{0x808080}}}) {
        for (const Level& level : {Level{0, false, true}, Level{25, false, true}, Level{60, true, true},
                                   Level{100, true, false}}) {
            SCOPED_TRACE(std::string(colours.name) + " at " + std::to_string(level.position));
            auto meter = smallMeter();
            meter->setInnerColour(colours.inner);
            meter->setLowColour(colours.low);
            meter->setMediumColour(colours.medium);
            meter->setHighColour(colours.high);
            meter->setPosition(level.position);
            const QImage painted = renderWidget(*meter);
            const int width = meterFillWidth(level.position, 60);
            const ARGB fillColour = colourToARGB(level.position >= 75   ? colours.high
                                                 : level.position <= 25 ? colours.low
                                                                        : colours.medium);
            const TTextPixels text =
                textPixels(painted, highContrastRender(*meter, level.position, fillColour, false),
                           width > 0 ? QRect(4, 4, width, 10) : QRect());
            if (level.onFill) {
                EXPECT_GE(text.onFill, 10);
            }
            if (level.onCell) {
                EXPECT_GE(text.onCell, 10);
            }
            EXPECT_EQ(text.outsideCell, 0);
        }
    }
    // While charging the level and its text stand on the high colour.
    auto meter = smallMeter();
    meter->setPosition(100);
    meter->setIsCharging(true);
    const QImage charging = renderWidget(*meter);
    const TTextPixels text =
        textPixels(charging, highContrastRender(*meter, 100, colourToARGB(meter->HighColour()), false),
                   QRect(4, 4, 60, 10));
    EXPECT_GE(text.onFill, 10);
}

// Less motion: while charging, every paint shows the level itself, still, in the charging colour, and
// the timer paints nothing; with motion welcome again the steps go on.
TEST(BatteryMeter, ReducedMotionHoldsTheChargingGaugeAtTheLevel) {
    auto meter = smallMeter();
    meter->setPosition(50);
    {
        ScopedEnv still("PADMIST_REDUCED_MOTION", "1");
        meter->setIsCharging(true);
        const QImage first = renderWidget(*meter);
        // 50 % of 60 pixels; the animation would start at its whole segments, 7 of 4 pixels.
        EXPECT_EQ(measuredFill(first), 30);
        EXPECT_EQ(classify(logicalPixel(first, 4, 13)), Px::High);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(renderWidget(*meter), first) << "paint " << i;

        meter->setUpdateInterval(5);
        auto* timer = meter->findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        PaintCounter paints(*meter);
        meter->show();
        ASSERT_TRUE(waitFor([&] { return paints.count > 0; }));
        flushPaints();
        const int shown = paints.count;
        QSignalSpy ticks(timer, &QTimer::timeout);
        ASSERT_TRUE(waitFor([&] { return ticks.count() >= 5; }));
        flushPaints();
        EXPECT_EQ(paints.count, shown);
        meter->hide();
    }
    // The step kept from switching charging on restarts at the whole segments.
    ScopedEnv moving("PADMIST_REDUCED_MOTION", "0");
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
        seen.push_back(measuredFill(renderWidget(*meter)));
    EXPECT_EQ(seen, (std::vector<int>{28, 32, 36}));
}
