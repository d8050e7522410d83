// The window base class: placement rule, OnShown after the show.
#include "BaseForm.h"
#include "DesktopSchemes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    QRect form;
    QList<QRect> areas;
    QPoint expected;
};

class EnsureOnScreenRule : public testing::TestWithParam<PlacementCase> {};

TEST_P(EnsureOnScreenRule, PlacesTheForm) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(TBaseForm::ensureOnScreenPosition(c.form, c.areas), c.expected);
}

const QRect screen1(0, 0, 1920, 1040);
const QRect screen2(1920, 0, 1280, 1024);

INSTANTIATE_TEST_SUITE_P(
    Rule, EnsureOnScreenRule,
    testing::Values(
        PlacementCase{"Inside", QRect(100, 100, 400, 300), {screen1}, QPoint(100, 100)},
        PlacementCase{"PartlyOffRight", QRect(1800, 100, 400, 300), {screen1}, QPoint(1800, 100)},
        // left >= area left + width: outside, centred (div rounds toward zero).
        PlacementCase{"AtRightEdge", QRect(1920, 10, 401, 301), {screen1}, QPoint(960 - 200, 520 - 150)},
        // left <= area left - form width: outside.
        PlacementCase{"FarLeft", QRect(-400, 10, 400, 300), {screen1}, QPoint(760, 370)},
        PlacementCase{"OnePixelVisibleLeft", QRect(-399, 10, 400, 300), {screen1}, QPoint(-399, 10)},
        PlacementCase{"Below", QRect(10, 1040, 400, 300), {screen1}, QPoint(760, 370)},
        PlacementCase{"Above", QRect(10, -300, 400, 300), {screen1}, QPoint(760, 370)},
        // A window on the second monitor stays there; one lost off both goes to the first.
        PlacementCase{"OnSecondMonitor", QRect(2000, 100, 400, 300), {screen1, screen2}, QPoint(2000, 100)},
        PlacementCase{"OffBoth", QRect(5000, 100, 400, 300), {screen1, screen2}, QPoint(760, 370)},
        PlacementCase{"NoMonitor", QRect(5000, 100, 400, 300), {}, QPoint(5000, 100)}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(BaseForm, OnShownRunsAfterTheShowHasCompleted) {
    TBaseForm form;
    form.resize(200, 100);
    int shownCalls = 0;
    bool visibleWhenShown = false;
    QObject* sender = nullptr;
    form.setOnShown([&](QObject* s) {
        ++shownCalls;
        sender = s;
        visibleWhenShown = form.isVisible();
    });
    form.show();
    EXPECT_EQ(shownCalls, 0) << "OnShown must wait for the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCalls == 1; }, 5000));
    EXPECT_EQ(sender, &form);
    EXPECT_TRUE(visibleWhenShown);
    form.hide();
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCalls == 2; }, 5000));
}

TEST(BaseForm, ShowBringsALostFormBackOnScreen) {
    TBaseForm form;
    form.resize(200, 100);
    form.move(-5000, -5000);
    form.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.intersects(form.frameGeometry())) << "form at " << form.frameGeometry().x() << ","
                                                       << form.frameGeometry().y();
}

// The windows' own palette is the one a light desktop without a theme gives (the offscreen platform's), so
// there they look as designed; a window keeps it when the desktop's palette is dark.
TEST(BaseForm, WindowsKeepTheDesignedLightPalette) {
    EXPECT_TRUE(TBaseForm::designedPalette() == QGuiApplication::palette());
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb8, 0xff));
    QGuiApplication::setPalette(dark);
    struct TForm : TBaseForm {
        using TBaseForm::formCreated;
    } form;
    form.formCreated();
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xef, 0xef, 0xef));
    EXPECT_EQ(form.palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(form.palette().color(QPalette::Link), QColor(Qt::blue)) << "no role taken from the desktop";
    EXPECT_TRUE(form.palette() == TBaseForm::designedPalette());
}

// The design's title sizes (About's 17-pixel title) hold at the default font and grow in proportion to a
// larger one, so a title never ends up smaller than the text under it.
TEST(BaseForm, DesignedPixelSizesGrowWithTheApplicationFont) {
    const QFont desktop = QApplication::font();
    ASSERT_EQ(desktop.pointSize(), 9) << "the design's default font";
    EXPECT_EQ(TBaseForm::designedPixelSize(17), 17);
    struct Case {
        QFont font;
        int expected;
    };
    QFont pixels = desktop;
    pixels.setPixelSize(24);
    QFont smaller = desktop;
    smaller.setPointSize(8);
    for (const Case& c :
         {Case{DesktopSchemes::applicationFont(11), 21}, Case{DesktopSchemes::applicationFont(14), 26},
          Case{pixels, 34}, Case{smaller, 17}}) {
        QApplication::setFont(c.font);
        EXPECT_EQ(TBaseForm::designedPixelSize(17), c.expected) << c.font.toString().toStdString();
    }
    QApplication::setFont(desktop);
}

} // namespace
