// Build tool: writes a PNG as raw premultiplied ARGB32 pixels for the program's resources, so that the
// program can show the picture straight from its own file (Pictures::image). Layout: the 8 bytes
// "PDRAW1\0\0", width and height as 32-bit numbers in the machine's byte order, then the rows.
// Usage: padmist-rawpicture in.png out.raw
#include "RawPictureFormat.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char** argv) {
    if (argc != 3) {
        QTextStream(stderr) << "usage: padmist-rawpicture in.png out.raw\n";
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "PNG");
    QImage picture = reader.read();
    if (picture.isNull()) {
        QTextStream(stderr) << argv[1] << ": " << reader.errorString() << '\n';
        return 1;
    }
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    RawPicture::THeader header{};
    std::memcpy(header.magic, RawPicture::Magic, sizeof header.magic);
    header.width = quint32(picture.width());
    header.height = quint32(picture.height());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(&header), sizeof header) != sizeof header) {
        QTextStream(stderr) << argv[2] << ": " << out.errorString() << '\n';
        return 1;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const qint64 rowBytes = qint64(picture.width()) * 4;
        if (out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes) != rowBytes) {
            QTextStream(stderr) << argv[2] << ": " << out.errorString() << '\n';
            return 1;
        }
    }
    return out.flush() ? 0 : 1;
}
