// Every text of every window is readable whatever colours the desktop sets: in a light, a dark and a
// high-contrast scheme each visible label's text colour has a contrast of at least 4.5:1 (WCAG AA) with
// the colour actually painted under it. Guards against windows that paint their own backgrounds (white
// window, grey panels) while taking the text colour from the desktop: white on white in a dark scheme.
#include "DesktopSchemes.h"
#include "EveryWindow.h"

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

TEST_P(ContrastTest, EveryLabelIsReadableOnWhatIsPaintedUnderIt) {
    int measured = 0;
    visitEveryWindow([&](const QString& name, QWidget* window) {
        const QImage image = window->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        for (QWidget* widget : visibleWidgets(window)) {
            auto* label = qobject_cast<QLabel*>(widget);
            // Pictures carry no text; a disabled label is exempt, as inactive controls are.
            if (!label || label->text().trimmed().isEmpty() || !label->isEnabled())
                continue;
            const QRect inLabel = label->contentsRect();
            const QRect area(label->mapTo(window, inLabel.topLeft()) * scale, inLabel.size() * scale);
            const QColor text = label->palette().color(QPalette::Active, label->foregroundRole());
            const QColor under = backgroundIn(image, area);
            const double ratio = contrast(text, under);
            ++measured;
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
    });
    EXPECT_GT(measured, 20) << "labels measured";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ContrastTest,
                         testing::Values(TScheme{"light", nullptr},
                                         TScheme{"dark", &DesktopSchemes::darkPalette},
                                         TScheme{"highContrast", &DesktopSchemes::highContrastPalette}),
                         [](const testing::TestParamInfo<TScheme>& info) { return info.param.name; });

} // namespace
