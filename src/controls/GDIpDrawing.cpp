#include "GDIpDrawing.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

qreal paintScale(const QPainter& painter) {
    // The device transform carries the ratio both for a widget on a high-DPI screen and for a widget
    // rendered into an image that has a ratio of its own, where the painter's device reports 1.
    const QTransform t = painter.deviceTransform();
    const qreal scale = std::hypot(t.m11(), t.m12());
    return scale > 0 ? scale : 1.0;
}

QImage createPaintImage(QSize logicalSize, qreal scale) {
    const QSize device(qMax(0, qCeil(logicalSize.width() * scale)),
                       qMax(0, qCeil(logicalSize.height() * scale)));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath roundedRectPath(qreal x, qreal y, qreal w, qreal h, qreal r) {
    // Angles are given as the drawing layout counts them, clockwise with y pointing down; Qt counts
    // counter-clockwise, hence the negated start and sweep.
    auto arc = [](QPainterPath& path, qreal bx, qreal by, qreal bs, qreal start, qreal sweep) {
        path.arcTo(QRectF(bx, by, bs, bs), -start, -sweep);
    };
    auto line = [](QPainterPath& path, qreal x1, qreal y1, qreal x2, qreal y2) {
        path.lineTo(x1, y1);
        path.lineTo(x2, y2);
    };
    const qreal d = 2 * r;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(x + r, y);
    line(path, x + r, y, x + w - d, y);
    arc(path, x + w - d, y, d, 270, 90);
    line(path, x + w, y + r, x + w, y + h - d);
    arc(path, x + w - d, y + h - d, d, 0, 90);
    line(path, x + w - d, y + h, x + r, y + h);
    arc(path, x, y + h - d, d, 90, 90);
    line(path, x, y + h - d, x, y + r);
    arc(path, x, y, d, 180, 90);
    path.closeSubpath();
    return path;
}

QRectF panelBrushRect(QSize client) {
    return QRectF(-1, -1, client.width() + 1, client.height() + 1);
}
