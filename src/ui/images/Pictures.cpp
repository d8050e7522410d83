#include "Pictures.h"

#include <QFile>

// Q_INIT_RESOURCE declares a function at global scope, so it cannot sit inside the namespace.
static void registerImages() {
    Q_INIT_RESOURCE(images);
}

namespace Pictures {

namespace {
QString resourcePath(const QString& name) {
    return QStringLiteral(":/") + name;
}
QString doubleSizePath(const QString& name) {
    return resourcePath(name) + QStringLiteral("@2x");
}
} // namespace

void init() {
    // Registering twice is harmless: the resource system ignores a tree it already holds.
    static const bool done = (registerImages(), true);
    Q_UNUSED(done);
}

QPixmap pixmap(const QString& name, qreal devicePixelRatio) {
    init();
    if (devicePixelRatio > 1.0 && QFile::exists(doubleSizePath(name))) {
        QPixmap big(doubleSizePath(name));
        big.setDevicePixelRatio(2.0);
        return big;
    }
    return QPixmap(resourcePath(name));
}

QIcon icon(const QString& name) {
    init();
    QIcon result;
    if (!QFile::exists(resourcePath(name)))
        return result;
    result.addFile(resourcePath(name));
    if (QFile::exists(doubleSizePath(name)))
        result.addFile(doubleSizePath(name));
    return result;
}

QIcon appIcon() {
    init();
    QIcon result;
    for (int size : {16, 32, 48, 64, 128, 256})
        result.addFile(resourcePath(QStringLiteral("APPICON") + QString::number(size)), QSize(size, size));
    return result;
}

} // namespace Pictures
