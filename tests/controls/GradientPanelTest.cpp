/*
 * Draws two gradient panels into images and compares single pixels with positions and colours
 * worked out from the panel's size, radius and gradient. Most tests take a panel with one shared
 * grey look, change a property or two through its setters, render it and read pixels by logical
 * coordinate; each render paints the widget anew, so a change shows without an event loop. The
 * repaint test works differently: it shows the panel and counts paint events before and after a
 * write. The last tests cover the panel with a background colour, its children and its focus.
 */
#include "GDIpGradientPanel.h"
#include "GDIpGradientWinPanel.h"
#include "RenderHelpers.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A grey group panel with a border and rounded corners, 644 x 125: the main window's design, whose own
// panels MainFormTest checks.
template <typename Panel> void applyGreyLook(Panel& panel) {
    panel.setSmoothing(true);
    panel.setTopColour(TGDIpColour(224, 224, 224));
    panel.setBottomColour(TGDIpColour(224, 224, 224));
    panel.setRadius(6);
    panel.setBorder(true);
    panel.setBorderColour(TGDIpColour(180, 180, 180));
    panel.setSingleColour(false);
    panel.resize(644, 125);
}

// Each call builds a new panel without a parent, so what one loop pass changes does not reach the
// next.
std::unique_ptr<TGDIpGradientPanel> greyPanel() {
    auto p = std::make_unique<TGDIpGradientPanel>();
    applyGreyLook(*p);
    return p;
}

// Red to blue, no border: the gradient's direction and extent show in the red channel.
template <typename Panel> void redToBlue(Panel& panel) {
    panel.setTopColour(TGDIpColour(255, 0, 0));
    panel.setBottomColour(TGDIpColour(0, 0, 255));
    panel.setBorder(false);
}

// renderWidget clears the image to transparent, so alpha 0 means that nothing was painted there. A
// half-covered edge pixel is neither transparent nor near a colour, because near asks for alpha
// 255.
bool transparent(const QColor& c) {
    return c.alpha() == 0;
}

} // namespace

TEST(GradientPanel, Defaults) {
    TGDIpGradientPanel panel;
    EXPECT_TRUE(panel.Smoothing());
    EXPECT_EQ(panel.TopColour(), TGDIpColour(211, 211, 211));
    EXPECT_EQ(panel.BottomColour(), TGDIpColour(128, 128, 128));
    EXPECT_EQ(panel.BorderColour(), TGDIpColour(96, 96, 96));
    EXPECT_EQ(panel.GradientDirection(), gdVertical);
    EXPECT_EQ(panel.gradientMode(), GradientMode::Vertical);
    EXPECT_EQ(panel.Radius(), 0);
    EXPECT_FALSE(panel.Border());
    EXPECT_FALSE(panel.SingleColour());
    // Default look: a vertical gradient from light grey to mid grey, square corners.
    panel.resize(100, 50);
    const QImage image = renderWidget(panel);
    // The gradient runs over the rows -1 to 50: row 0 is 1/51 of the way, 211 - 83 / 51 = 209.4,
    // and row 47 is 48/51, 211 - 83 * 48 / 51 = 132.9. Without a border the fill ends three short
    // of the size, so (97, 47) is its last pixel.
    EXPECT_TRUE(near(logicalPixel(image, 0, 0), 210, 210, 210, 3));
    EXPECT_TRUE(near(logicalPixel(image, 97, 47), 133, 133, 133, 2));
}

TEST(GradientPanel, LastColumnAndRowAreNeverPainted) {
    for (quint8 radius : {quint8{0}, quint8{6}})
        for (bool border : {true, false})
            for (bool smoothing : {true, false}) {
                // The radius goes in as int because a quint8 would print as a character.
                SCOPED_TRACE(testing::Message() << "radius " << int(radius) << " border " << border
                                                << " smoothing " << smoothing);
                auto panel = greyPanel();
                panel->setRadius(radius);
                panel->setBorder(border);
                panel->setSmoothing(smoothing);
                const QImage image = renderWidget(*panel);
                for (int y = 0; y < 125; ++y)
                    ASSERT_TRUE(transparent(logicalPixel(image, 643, y))) << y;
                for (int x = 0; x < 644; ++x)
                    ASSERT_TRUE(transparent(logicalPixel(image, x, 124))) << x;
                // The shape reaches the column and row before them: border, or fill up to 641 / 122.
                const int lastPainted = border ? 642 : 641;
                EXPECT_FALSE(transparent(logicalPixel(image, lastPainted, 62)));
                EXPECT_FALSE(transparent(logicalPixel(image, 321, border ? 123 : 122)));
            }
}

TEST(GradientPanel, GreyRoundedLook) {
    auto panel = greyPanel();
    const QImage image = renderWidget(*panel);
    // Border on the straight edges, flat fill inside.
    for (QPoint p :
         {QPoint(0, 62), QPoint(642, 62), QPoint(321, 0), QPoint(321, 123), QPoint(7, 0), QPoint(0, 110)})
        EXPECT_TRUE(near(logicalPixel(image, p.x(), p.y()), 180, 180, 180)) << p.x() << "," << p.y();
    // The first four points are one pixel in from the border, which must therefore be exactly one
    // pixel wide.
    for (QPoint p : {QPoint(1, 62), QPoint(641, 62), QPoint(321, 1), QPoint(321, 122), QPoint(321, 62)})
        EXPECT_TRUE(near(logicalPixel(image, p.x(), p.y()), 224, 224, 224)) << p.x() << "," << p.y();
}

TEST(GradientPanel, RoundedCornersAgainstSquare) {
    auto panel = greyPanel();
    const QImage rounded = renderWidget(*panel);
    // The four corners of the shape (0, 0, 642, 123) lie outside quarter circles of radius 6.
    for (QPoint p :
         {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(642, 0), QPoint(0, 123), QPoint(642, 123)})
        EXPECT_TRUE(transparent(logicalPixel(rounded, p.x(), p.y()))) << p.x() << "," << p.y();
    EXPECT_LT(logicalPixel(rounded, 1, 1).alpha(), 128);
    // The arc: the pixel where it crosses the diagonal (about 1.76 from each edge) is border-coloured.
    EXPECT_LT(logicalPixel(rounded, 2, 2).red(), 200);
    // The distance is 6 - 6 / sqrt(2) = 1.76. The alpha check is needed as well, since an
    // unpainted pixel reads as red 0 and would pass the colour check above.
    EXPECT_GT(logicalPixel(rounded, 2, 2).alpha(), 128);

    panel->setRadius(0);
    const QImage square = renderWidget(*panel);
    for (QPoint p : {QPoint(0, 0), QPoint(642, 0), QPoint(0, 123), QPoint(642, 123)})
        EXPECT_TRUE(near(logicalPixel(square, p.x(), p.y()), 180, 180, 180)) << p.x() << "," << p.y();
    EXPECT_TRUE(near(logicalPixel(square, 1, 1), 224, 224, 224));
}

TEST(GradientPanel, RoundedBorderIsSolidWhereEdgesMeetArcs) {
    // Guards against lighter pixels where the straight segments end and the arcs begin (x = 630, y = 111).
    for (qreal scale : {1.0, 2.0}) {
        auto panel = greyPanel();
        // At scale 2 logicalPixel reads one of the four device pixels, at floor((x + 0.5) * 2) =
        // 2x + 1, for example device column 1285 for x = 642.
        const QImage image = renderWidget(*panel, scale);
        // Both loops stay one pixel clear of the arcs: 7 = 6 + 1, 116 = 123 - 7 and 635 = 642 - 7.
        // Tolerance 0 catches even a slight lightening.
        for (int y = 7; y <= 116; ++y) {
            ASSERT_TRUE(near(logicalPixel(image, 0, y), 180, 180, 180, 0)) << scale << " left " << y;
            ASSERT_TRUE(near(logicalPixel(image, 642, y), 180, 180, 180, 0)) << scale << " right " << y;
        }
        for (int x = 7; x <= 635; ++x) {
            ASSERT_TRUE(near(logicalPixel(image, x, 0), 180, 180, 180, 0)) << scale << " top " << x;
            ASSERT_TRUE(near(logicalPixel(image, x, 123), 180, 180, 180, 0)) << scale << " bottom " << x;
        }
    }
}

TEST(GradientPanel, WithoutSmoothingTheArcHasNoPartialPixels) {
    auto panel = greyPanel();
    panel->setSmoothing(false);
    const QImage image = renderWidget(*panel);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Three states are allowed: empty, exact border, exact fill. A blended colour or a
            // partial alpha matches none of them.
            const QColor c = logicalPixel(image, x, y);
            EXPECT_TRUE(c.alpha() == 0 || near(c, 180, 180, 180, 0) || near(c, 224, 224, 224, 0))
                << x << "," << y << " " << c.name(QColor::HexArgb).toStdString();
        }
    EXPECT_TRUE(transparent(logicalPixel(image, 0, 0)));
    // An empty corner would pass the loop too; this shows that the border is there where the left
    // arc ends.
    EXPECT_FALSE(transparent(logicalPixel(image, 0, 6)));
}

TEST(GradientPanel, SingleColourIgnoresTheBottomColour) {
    auto panel = greyPanel();
    redToBlue(*panel);
    panel->setSingleColour(true);
    QImage image = renderWidget(*panel);
    for (QPoint p : {QPoint(321, 1), QPoint(321, 121), QPoint(3, 62), QPoint(638, 62)})
        EXPECT_TRUE(near(logicalPixel(image, p.x(), p.y()), 255, 0, 0, 0)) << p.x() << "," << p.y();
    // Counter-check that blue was set all along: row 121 is 122/126 of the way, so blue is about
    // 255 * 122 / 126 = 247.
    panel->setSingleColour(false);
    image = renderWidget(*panel);
    EXPECT_GT(logicalPixel(image, 321, 121).blue(), 230);
}

TEST(GradientPanel, VerticalAndHorizontalGradients) {
    auto panel = greyPanel();
    redToBlue(*panel);
    // Vertical: rows run from red to blue over the rows -1 to 125, so row 61 is about 62/126 of the way.
    QImage image = renderWidget(*panel);
    EXPECT_EQ(logicalPixel(image, 5, 61), logicalPixel(image, 636, 61));
    // Row 1 is 2/126 of the way, red 251; row 121 is 122/126, red 8; row 61 comes to 255 * 64 /
    // 126 = 129.5.
    EXPECT_GT(logicalPixel(image, 321, 1).red(), 245);
    EXPECT_LT(logicalPixel(image, 321, 121).red(), 12);
    EXPECT_NEAR(logicalPixel(image, 321, 61).red(), 130, 2);

    panel->setGradientDirection(gdHorizontal);
    EXPECT_EQ(panel->gradientMode(), GradientMode::Horizontal);
    image = renderWidget(*panel);
    EXPECT_EQ(logicalPixel(image, 321, 3), logicalPixel(image, 321, 119));
    // Column 1 is 2/645 of the way, red 254.2, and column 640 is 641/645, red 1.6. The longer run
    // makes each step smaller than in the vertical case, so the limits are tighter.
    EXPECT_GT(logicalPixel(image, 1, 62).red(), 250);
    EXPECT_LT(logicalPixel(image, 640, 62).red(), 4);
    // Columns run over -1 to 644: the middle column 321 is about 322/645 of the way.
    EXPECT_NEAR(logicalPixel(image, 321, 62).red(), 128, 2);
}

TEST(GradientPanel, WritersRepaintAsDocumented) {
    struct Case {
        const char* what;
        std::function<void(TGDIpGradientPanel&)> action;
        bool repaints;
    };
    // The grey look already has radius 6, border, smoothing and, by default, the vertical
    // direction, so those writes change nothing and must still repaint, while setSingleColour with
    // an equal value must not. Writing a component through TopColour() bypasses the setter, so no
    // repaint is expected.
    const std::vector<Case> cases = {
        {"SingleColour unchanged", [](auto& p) { p.setSingleColour(false); }, false},
        {"SingleColour changed", [](auto& p) { p.setSingleColour(true); }, true},
        {"Radius unchanged", [](auto& p) { p.setRadius(6); }, true},
        {"Border unchanged", [](auto& p) { p.setBorder(true); }, true},
        {"Smoothing unchanged", [](auto& p) { p.setSmoothing(true); }, true},
        {"GradientDirection", [](auto& p) { p.setGradientDirection(gdVertical); }, true},
        {"TopColour", [](auto& p) { p.setTopColour(TGDIpColour(1, 2, 3)); }, true},
        {"BottomColour", [](auto& p) { p.setBottomColour(TGDIpColour(1, 2, 3)); }, true},
        {"BorderColour", [](auto& p) { p.setBorderColour(TGDIpColour(1, 2, 3)); }, true},
        {"component of TopColour", [](auto& p) { p.TopColour().setR(7); }, false},
    };
    for (const Case& c : cases) {
        auto panel = greyPanel();
        panel->resize(100, 40);
        // Installed before show() so that the first paint is counted; declared after the panel, it
        // is destroyed first, while the widget still exists.
        PaintCounter paints(*panel);
        panel->show();
        ASSERT_TRUE(waitFor([&] { return paints.count > 0; })) << c.what;
        // Paints left over from showing must be delivered before the count is taken, or they would
        // pass for the action's own.
        flushPaints();
        const int before = paints.count;
        c.action(*panel);
        if (c.repaints) {
            EXPECT_TRUE(waitFor([&] { return paints.count > before; })) << c.what;
        } else {
            // A missing paint cannot be waited for, so pending events are delivered and the count
            // must be unchanged.
            flushPaints();
            EXPECT_EQ(paints.count, before) << c.what;
        }
    }
}

TEST(GradientPanel, ColourPropertiesCopyTheValue) {
    auto panel = greyPanel();
    TGDIpColour colour(10, 20, 30, 40);
    panel->setTopColour(colour);
    colour.setR(99);
    EXPECT_EQ(panel->TopColour(), TGDIpColour(10, 20, 30, 40));
    // Through the property system, as a stored form sets it.
    ASSERT_TRUE(panel->setProperty("BorderColour", QVariant::fromValue(TGDIpColour(1, 2, 3))));
    // setProperty returns true only for a declared property, so the assertion above also proves
    // that the name is known to the meta-object.
    EXPECT_EQ(panel->BorderColour(), TGDIpColour(1, 2, 3));
    EXPECT_EQ(panel->property("TopColour").value<TGDIpColour>().A(), 40);
}

TEST(GradientPanel, DrawsSharplyAtScaleTwo) {
    for (quint8 radius : {quint8{0}, quint8{6}}) {
        SCOPED_TRACE(int(radius));
        auto panel = greyPanel();
        panel->setRadius(radius);
        const QImage image = renderWidget(*panel, 2.0);
        // Logical column c takes device columns 2c and 2c + 1: the border column 642 is 1284 and
        // 1285, the empty column 643 is 1286 and 1287. Likewise row 123 is 246 and 247, and the
        // empty row 124 starts at 248.
        ASSERT_EQ(image.size(), QSize(1288, 250));
        // The border is exactly two device pixels wide, the fill flat right beside it.
        for (int x : {0, 1, 1284, 1285})
            EXPECT_TRUE(near(image.pixelColor(x, 124), 180, 180, 180, 0)) << x;
        for (int x : {2, 1283})
            EXPECT_TRUE(near(image.pixelColor(x, 124), 224, 224, 224, 0)) << x;
        for (int y : {0, 1, 246, 247})
            EXPECT_TRUE(near(image.pixelColor(640, y), 180, 180, 180, 0)) << y;
        for (int x : {1286, 1287})
            EXPECT_TRUE(transparent(image.pixelColor(x, 124))) << x;
        EXPECT_TRUE(transparent(image.pixelColor(640, 248)));
    }
}

TEST(GradientWinPanel, BorderReachesTheLastColumnAndRow) {
    TGDIpGradientWinPanel panel;
    applyGreyLook(panel);
    panel.setRadius(0);
    panel.setBackColour(QColor(0, 200, 0));
    const QImage win = renderWidget(panel);
    auto graphic = greyPanel();
    graphic->setRadius(0);
    const QImage light = renderWidget(*graphic);
    // One pixel further than the light-weight panel's border.
    EXPECT_TRUE(near(logicalPixel(win, 643, 62), 180, 180, 180, 0));
    EXPECT_TRUE(near(logicalPixel(win, 321, 124), 180, 180, 180, 0));
    // Column 642 tells the two apart: fill here, border in the light-weight panel.
    EXPECT_TRUE(near(logicalPixel(win, 642, 62), 224, 224, 224, 0));
    EXPECT_TRUE(near(logicalPixel(light, 642, 62), 180, 180, 180, 0));
    EXPECT_TRUE(transparent(logicalPixel(light, 643, 62)));
}

TEST(GradientWinPanel, BackColourFillsAroundTheCorners) {
    TGDIpGradientWinPanel panel;
    applyGreyLook(panel);
    panel.setSingleColour(true);
    panel.setTopColour(TGDIpColour(225, 225, 225));
    panel.setBottomColour(TGDIpColour(128, 128, 128));
    // Until a back colour is set, the panel reports the palette's Base colour, so this has to be
    // read before the next line.
    EXPECT_EQ(panel.BackColour(), panel.palette().color(QPalette::Base));
    panel.setBackColour(QColor(0, 200, 0));
    const QImage image = renderWidget(panel);
    for (QPoint p : {QPoint(0, 0), QPoint(643, 0), QPoint(0, 124), QPoint(643, 124)})
        EXPECT_TRUE(near(logicalPixel(image, p.x(), p.y()), 0, 200, 0, 0)) << p.x() << "," << p.y();
    // Single colour: the bottom colour is not used anywhere.
    EXPECT_TRUE(near(logicalPixel(image, 321, 3), 225, 225, 225, 0));
    EXPECT_TRUE(near(logicalPixel(image, 321, 121), 225, 225, 225, 0));
    EXPECT_TRUE(near(logicalPixel(image, 643, 62), 180, 180, 180, 0));
}

TEST(GradientWinPanel, ATransparentBackColourShowsTheParent) {
    QWidget parent;
    parent.resize(700, 200);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    parent.setPalette(red);
    parent.setAutoFillBackground(true);
    auto* panel = new TGDIpGradientWinPanel(&parent);
    applyGreyLook(*panel);
    panel->move(10, 20);
    panel->setBackColour(Qt::transparent);
    // The parent is grabbed, not the panel, because the red beneath belongs to the parent. Pixels
    // are then addressed from the parent's corner, with the panel at (10, 20).
    const QImage image = parent.grab().toImage();
    EXPECT_TRUE(near(image.pixelColor(10, 20), 200, 0, 0, 0));
    EXPECT_TRUE(near(image.pixelColor(10 + 643, 20 + 124), 200, 0, 0, 0));
    EXPECT_TRUE(near(image.pixelColor(10 + 321, 20 + 62), 224, 224, 224, 0));
    EXPECT_TRUE(near(image.pixelColor(10 + 643, 20 + 62), 180, 180, 180, 0));
}

TEST(GradientWinPanel, HoldsChildrenAndTakesTheFocusOnClick) {
    QWidget window;
    window.resize(300, 200);
    auto* edit = new QLineEdit(&window);
    edit->move(0, 150);
    auto* panel = new TGDIpGradientWinPanel(&window);
    panel->setGeometry(0, 0, 200, 100);
    auto* child = new QLineEdit(panel);
    child->move(20, 20);
    EXPECT_EQ(child->parentWidget(), panel);
    EXPECT_FALSE(panel->TabStop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The focus starts elsewhere, so that the click has to move it. window.focusWidget() gives the
    // focus within the window, whether or not the window is active.
    edit->setFocus();
    ASSERT_EQ(window.focusWidget(), edit);
    // The point is on the panel but clear of the child, which sits near the top left.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(window.focusWidget(), panel);
    panel->setTabStop(true);
    EXPECT_TRUE(panel->TabStop());
    // StrongFocus is tab and click together, so becoming a tab stop does not cost the panel its
    // focus on click.
    EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus);
}
