// The compiled pictures: each opens under its resource name at the size the windows lay out for it,
// keeps its transparency, and has its double-size drawing for high-density screens.
#include "Pictures.h"

#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QResource>
#include <QSet>
#include <QSize>
#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* name;
    int width;
    int height;
};

// Sizes at scale 1. The microphone, About and channel switch sizes are fixed by the window layouts.
constexpr Expected kPictures[] = {
    {"LOGO", 208, 64},           {"TITLESTRIP", 452, 64},      {"HELPICON", 24, 24},
    {"STARTPAGE", 320, 180},     {"ERRORPAGE", 320, 180},      {"UPDATEPAGE", 320, 180},
    {"TEACHERMIC", 96, 96},      {"STUDENTMIC", 96, 96},       {"INDETERMINATEMIC", 96, 96},
    {"ABOUT", 96, 96},           {"CHANNELSWITCH", 256, 256},  {"NAMEICON", 48, 48},
    {"TALKRANGEICON", 48, 48},   {"CHANNELSICON", 48, 48},     {"CHANNELINFOICON", 48, 48},
    {"DIAGNOSTICSICON", 48, 48}, {"VIEWLOGICON", 16, 16},      {"UPDATEICON", 64, 64},
};
constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};

QString name(const char* n) {
    return QString::fromLatin1(n);
}

// A picture with an alpha channel, some fully transparent pixels (its background) and some opaque ones
// (a drawing that did not render comes out empty).
void expectDrawnOnTransparency(const QImage& image, const QString& what) {
    ASSERT_FALSE(image.isNull()) << what.toStdString();
    EXPECT_TRUE(image.hasAlphaChannel()) << what.toStdString();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool transparent = false;
    bool opaque = false;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(argb.pixel(x, y));
            transparent = transparent || alpha == 0;
            opaque = opaque || alpha == 255;
        }
    }
    EXPECT_TRUE(transparent) << what.toStdString() << " has no transparent background";
    EXPECT_TRUE(opaque) << what.toStdString() << " is blank";
}

} // namespace

TEST(Pictures, EachOpensAtItsSizeWithTransparencyAndADoubleSizeDrawing) {
    Pictures::init();
    for (const Expected& e : kPictures) {
        const QImage plain(QStringLiteral(":/") + name(e.name));
        expectDrawnOnTransparency(plain, name(e.name));
        EXPECT_EQ(plain.size(), QSize(e.width, e.height)) << e.name;

        const QImage big(QStringLiteral(":/") + name(e.name) + QStringLiteral("@2x"));
        expectDrawnOnTransparency(big, name(e.name) + QStringLiteral("@2x"));
        EXPECT_EQ(big.size(), QSize(2 * e.width, 2 * e.height)) << e.name << "@2x";
    }
}

// The first screen's pictures are also compiled in as raw pixels, which the windows use instead of the
// PNGs: the same pixels, at both sizes.
TEST(Pictures, RawCopiesShowTheSamePixelsAsThePngs) {
    Pictures::init();
    for (const char* n : {"LOGO", "TITLESTRIP", "HELPICON", "STARTPAGE"}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QString png = QStringLiteral(":/") + name(n) + (ratio > 1 ? QStringLiteral("@2x") : QString());
            SCOPED_TRACE(png.toStdString());
            ASSERT_TRUE(QResource(png + QStringLiteral(".raw")).isValid());
            const QImage shown = Pictures::image(name(n), ratio);
            EXPECT_EQ(shown.devicePixelRatio(), ratio);
            QImage expected = QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(ratio);
            EXPECT_EQ(shown, expected);
        }
    }
    // A picture without a raw copy is read from its PNG as before.
    EXPECT_FALSE(QResource(QStringLiteral(":/ERRORPAGE.raw")).isValid());
    EXPECT_EQ(Pictures::image(QStringLiteral("ERRORPAGE"), 1.0).size(), QSize(320, 180));
}

TEST(Pictures, ApplicationIconHasEverySize) {
    for (int size : kAppIconSizes) {
        const QString alias = QStringLiteral("APPICON") + QString::number(size);
        const QImage image(QStringLiteral(":/") + alias);
        expectDrawnOnTransparency(image, alias);
        EXPECT_EQ(image.size(), QSize(size, size)) << alias.toStdString();
    }
    const QIcon icon = Pictures::appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : kAppIconSizes) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // The icon hands out each drawing itself, decoded when first asked for.
        const QImage drawing(QStringLiteral(":/APPICON") + QString::number(size));
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << size;
    }
    // Between the drawings: the next larger one scaled down; beyond the largest: the largest.
    expectDrawnOnTransparency(icon.pixmap(QSize(20, 20)).toImage(), QStringLiteral("APPICON at 20"));
    EXPECT_EQ(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));
    EXPECT_EQ(icon.actualSize(QSize(20, 20)), QSize(20, 20));
    EXPECT_EQ(icon.pixmap(QSize(512, 512)).size(), QSize(256, 256));
    EXPECT_EQ(icon.actualSize(QSize(512, 512)), QSize(256, 256));
}

// A picture added to images.qrc must also be listed above, so that its size is checked.
TEST(Pictures, ResourceListHoldsOnlyCheckedPictures) {
    Pictures::init();
    QSet<QString> known;
    for (const Expected& e : kPictures) {
        known.insert(name(e.name));
        known.insert(name(e.name) + QStringLiteral("@2x"));
    }
    for (int size : kAppIconSizes)
        known.insert(QStringLiteral("APPICON") + QString::number(size));
    // The raw copies of the first screen's pictures (RawCopiesShowTheSamePixelsAsThePngs).
    for (const char* n : {"LOGO", "TITLESTRIP", "HELPICON", "STARTPAGE"}) {
        known.insert(name(n) + QStringLiteral(".raw"));
        known.insert(name(n) + QStringLiteral("@2x.raw"));
    }

    QSet<QString> found;
    QDirIterator it(QStringLiteral(":/"), QDir::Files);
    while (it.hasNext())
        found.insert(it.next().mid(2));
    EXPECT_EQ(found, known);
}

TEST(Pictures, PixmapPicksTheDrawingForThePixelRatio) {
    struct Case {
        qreal ratio;
        QSize pixels;
    };
    for (const Case& c : {Case{1.0, QSize(96, 96)}, Case{1.25, QSize(192, 192)}, Case{2.0, QSize(192, 192)}}) {
        const QPixmap pixmap = Pictures::pixmap(QStringLiteral("TEACHERMIC"), c.ratio);
        ASSERT_FALSE(pixmap.isNull()) << c.ratio;
        EXPECT_EQ(pixmap.size(), c.pixels) << c.ratio;
        // Laid out at the same size on every screen.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(96, 96)) << c.ratio;
    }
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("NOSUCHPICTURE"), 1.0).isNull());
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("NOSUCHPICTURE"), 2.0).isNull());
    EXPECT_TRUE(Pictures::icon(QStringLiteral("NOSUCHPICTURE")).isNull());
    EXPECT_FALSE(Pictures::icon(QStringLiteral("HELPICON")).isNull());
}
