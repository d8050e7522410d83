// Every text of every window is readable whatever colours the desktop sets: in a light, a dark and a
// high-contrast scheme each visible label's text colour has a contrast of at least 4.5:1 (WCAG AA) with
// the colour actually painted under it. Guards against windows that paint their own backgrounds (white
// window, grey panels) while taking the text colour from the desktop: white on white in a dark scheme.
#include "DesktopSchemes.h"
#include "DeviceTestSupport.h"
#include "EveryWindow.h"
#include "ResourceStrings.h"

#include <QHash>
#include <QImage>
#include <QPalette>

#include <cmath>
#include <ostream>
#include <string>

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double luminance(const QColor& c) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour covering most of `area` of `image`: what is painted under a label's text, which covers
// far fewer pixels than its background.
QColor backgroundIn(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return QColor::fromRgb(most);
}

struct TScheme {
    std::string name;
    QPalette (*palette)(); // null: the platform's own, light one
};

void PrintTo(const TScheme& scheme, std::ostream* out) { *out << scheme.name; }

class ContrastTest : public EveryWindowFixture, public testing::WithParamInterface<TScheme> {
protected:
    void SetUp() override {
        // Set as the desktop sets it: before the first window is made.
        if (GetParam().palette)
            QApplication::setPalette(GetParam().palette());
        EveryWindowFixture::SetUp();
    }
};

// Measures each visible label of the window shown against what is painted under it; returns their names.
QStringList expectReadableLabels(const QString& name, QWidget* window) {
    QStringList measured;
    const QImage image = window->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    for (QWidget* widget : EveryWindowFixture::visibleWidgets(window)) {
        auto* label = qobject_cast<QLabel*>(widget);
        // Pictures carry no text; a disabled label is exempt, as inactive controls are.
        if (!label || label->text().trimmed().isEmpty() || !label->isEnabled())
            continue;
        const QRect inLabel = label->contentsRect();
        const QRect area(label->mapTo(window, inLabel.topLeft()) * scale, inLabel.size() * scale);
        const QColor text = label->palette().color(QPalette::Active, label->foregroundRole());
        const QColor under = backgroundIn(image, area);
        const double ratio = contrast(text, under);
        measured << label->objectName();
        // A link's text has a colour of its own.
        if (label->text().contains(QStringLiteral("<a "))) {
            const QColor link = label->palette().color(QPalette::Active, QPalette::Link);
            EXPECT_GE(contrast(link, under), 4.5)
                << name.toStdString() << ": link of label " << label->objectName().toStdString() << ": "
                << link.name().toStdString() << " on " << under.name().toStdString();
        }
        EXPECT_GE(ratio, 4.5) << name.toStdString() << ": label " << label->objectName().toStdString()
                              << " \"" << label->text().left(40).toStdString() << "\": text "
                              << text.name().toStdString() << " on " << under.name().toStdString()
                              << ", contrast " << ratio << ":1";
    }
    return measured;
}

TEST_P(ContrastTest, EveryLabelIsReadableOnWhatIsPaintedUnderIt) {
    int measured = 0;
    visitEveryWindow([&](const QString& name, QWidget* window) {
        measured += int(expectReadableLabels(name, window).size());
    });
    EXPECT_GT(measured, 20) << "labels measured";
}

// The subject beside the logo is text too, drawn into the title strip's picture (from x 18 to the level
// bars at 320): its fully covered pixels, in the pen's colour, on the colour under the picture.
TEST_P(ContrastTest, TheTitleDrawnBesideTheLogoIsReadable) {
    QApplication::processEvents();
    const QImage strip =
        TMainForm::titleStrip(QCoreApplication::translate("TMainForm", "Microphone Settings"), 1).toImage();
    QColor text;
    int covered = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 18; x < std::min(320, int(strip.width())); ++x)
            if (const QColor c = strip.pixelColor(x, y); c.alpha() == 255) {
                text = c;
                ++covered;
            }
    ASSERT_GT(covered, 20) << "no title drawn";
    QLabel* title = ui().titleImage;
    const QImage image = window->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QColor under =
        backgroundIn(image, QRect(title->mapTo(window.get(), QPoint()) * scale, title->size() * scale));
    EXPECT_GE(contrast(text, under), 4.5)
        << text.name().toStdString() << " on " << under.name().toStdString();
}

// The main window's error page in the forms the walk through every window does not show (it shows the
// one for several microphones): a microphone that does not answer, and a port that does not open, with
// the line that names the cause.
TEST_P(ContrastTest, ErrorPageIsReadableWhateverWentWrong) {
    manager->setResponseTimeout(200);
    manager->setPollInterval(50);
    manager->setOpenRetryInterval(20);
    manager->setOpenRetryPeriod(200);
    const auto errorShown = [&](bool withCause) {
        return waitFor([&] {
            return window->appState() == TAppState::Error && ui().errorCauseLabel->isVisible() == withCause;
        });
    };

    SimulatedMicrophone& silent =
        plug(QStringLiteral("PID_5081"), [](SimulatedMicrophone::Config& c) { c.faults.silent = true; });
    ASSERT_TRUE(errorShown(false));
    ASSERT_EQ(ui().errorPageTopLabel->text(), ResourceStrings::commsErrorWithMic());
    QApplication::processEvents();
    EXPECT_EQ(expectReadableLabels(QStringLiteral("microphone not answering"), window.get()),
              (QStringList{QStringLiteral("errorPageTopLabel"), QStringLiteral("errorHelpLabel")}));
    silent.unplug();
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));

    // Plugged while the monitor does not look, so that its port refuses from the first try.
    monitor->stopEnumeration();
    SimulatedMicrophone& busy = plug();
    TestBus::setOpenErrorInFile(busy.busFilePath(), QStringLiteral("EBUSY"));
    monitor->startEnumeration();
    ASSERT_TRUE(errorShown(true));
    ASSERT_EQ(ui().errorCauseLabel->text(), ResourceStrings::portInUse(busy.devicePath()));
    QApplication::processEvents();
    EXPECT_EQ(expectReadableLabels(QStringLiteral("port in use"), window.get()),
              (QStringList{QStringLiteral("errorPageTopLabel"), QStringLiteral("errorHelpLabel"),
                           QStringLiteral("errorCauseLabel")}));
    busy.unplug();
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ContrastTest,
                         testing::Values(TScheme{"light", nullptr},
                                         TScheme{"dark", &DesktopSchemes::darkPalette},
                                         TScheme{"highContrast", &DesktopSchemes::highContrastPalette}),
                         [](const testing::TestParamInfo<TScheme>& info) { return info.param.name; });

} // namespace
