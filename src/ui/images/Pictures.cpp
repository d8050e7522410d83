#include "Pictures.h"

#include "RawPictureFormat.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QImageReader>
#include <QResource>

#include <cstring>
#include <iterator>

// Q_INIT_RESOURCE declares a function at global scope, so it cannot sit inside the namespace.
static void registerImages() {
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(raw_pictures);
}

namespace Pictures {

namespace {
QString resourcePath(const QString& name) {
    return QStringLiteral(":/") + name;
}
QString doubleSizePath(const QString& name) {
    return resourcePath(name) + QStringLiteral("@2x");
}

// Every picture is a PNG, read by the toolkit's own PNG reader. Saying so matters: an image reader
// left to detect the format (the resource names carry no suffix) first loads every image format
// plugin, the SVG one with its library among them, which costs the program's start several
// milliseconds and a few hundred kilobytes.
// The pictures come out premultiplied, the form a pixmap keeps on the raster engine, so that turning one
// into a pixmap on the GUI thread takes it over instead of converting every pixel there.
QImage decode(const QString& path) {
    QImageReader reader(path, "PNG");
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (picture.hasAlphaChannel())
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// A raw copy of the picture (":/NAME.raw", the first screen's pictures): an image over the program's own
// read-only data, with nothing to decode. Null when there is none.
QImage wrapRaw(const QString& path) {
    const QResource resource(path + QStringLiteral(".raw"));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < qint64(sizeof(RawPicture::THeader)))
        return {};
    RawPicture::THeader header;
    std::memcpy(&header, resource.data(), sizeof header);
    if (std::memcmp(header.magic, RawPicture::Magic, sizeof header.magic) != 0 || header.width == 0 ||
        header.height == 0 || header.width > 16384 || header.height > 16384 ||
        resource.size() != qint64(sizeof header) + qint64(header.width) * header.height * 4)
        return {};
    const uchar* pixels = resource.data() + sizeof header;
    const QImage wrapped(pixels, int(header.width), int(header.height), int(header.width) * 4,
                         QImage::Format_ARGB32_Premultiplied);
    // The pixels are read as 32-bit numbers; the resource compiler does not promise that alignment.
    return reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0 ? wrapped : wrapped.copy();
}

QImage read(const QString& path) {
    QImage picture = wrapRaw(path);
    return picture.isNull() ? decode(path) : picture;
}

QPixmap load(const QString& path) {
    return QPixmap::fromImage(read(path), Qt::NoFormatConversion);
}
} // namespace

void init() {
    // Registering twice is harmless: the resource system ignores a tree it already holds.
    static const bool done = (registerImages(), true);
    Q_UNUSED(done);
}

QImage image(const QString& name, qreal devicePixelRatio) {
    init();
    const bool big = devicePixelRatio > 1.0 && QFile::exists(doubleSizePath(name));
    const QString path = big ? doubleSizePath(name) : resourcePath(name);
    QImage picture = read(path);
    if (big)
        picture.setDevicePixelRatio(2.0);
    return picture;
}

QPixmap pixmap(const QString& name, qreal devicePixelRatio) {
    return QPixmap::fromImage(image(name, devicePixelRatio), Qt::NoFormatConversion);
}

QIcon icon(const QString& name) {
    init();
    // Built from pixmaps rather than files: QIcon::addFile would look the suffix-less names up in the
    // MIME database and the icon engine plugins.
    QIcon result;
    if (!QFile::exists(resourcePath(name)))
        return result;
    result.addPixmap(load(resourcePath(name)));
    if (QFile::exists(doubleSizePath(name)))
        result.addPixmap(load(doubleSizePath(name)));
    return result;
}

namespace {

// The application icon, decoded one size at a time when something asks for that size. The windows
// set it when they are created, but most platforms only want one or two of its six drawings, and
// some (the offscreen one) none; decoding all of them up front slowed the main window's start.
class TAppIconEngine : public QIconEngine {
public:
    static constexpr int sizes[] = {16, 32, 48, 64, 128, 256};

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = drawingFor(size);
        return QSize(side, side).boundedTo(size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.isEmpty())
            return {};
        const int side = drawingFor(size);
        QPixmap& picture = decoded[side];
        if (picture.isNull())
            picture = load(resourcePath(QStringLiteral("APPICON") + QString::number(side)));
        // Icons are never drawn larger than their drawing; a smaller size is scaled down from the next
        // larger drawing.
        if (picture.width() > size.width() || picture.height() > size.height())
            return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return picture;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> result;
        for (int side : sizes)
            result.append(QSize(side, side));
        return result;
    }

    QString key() const override { return QStringLiteral("TAppIconEngine"); }
    QIconEngine* clone() const override { return new TAppIconEngine(*this); }

private:
    // The smallest drawing that covers the size, else the largest one.
    static int drawingFor(const QSize& size) {
        const int wanted = qMax(size.width(), size.height());
        for (int side : sizes) {
            if (side >= wanted)
                return side;
        }
        return sizes[std::size(sizes) - 1];
    }

    QHash<int, QPixmap> decoded;
};

} // namespace

QIcon appIcon() {
    init();
    return QIcon(new TAppIconEngine);
}

} // namespace Pictures
