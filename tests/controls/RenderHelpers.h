#pragma once
// Rendering widgets into images and reading their pixels by logical coordinate.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <cmath>
#include <functional>

// Renders the widget alone into a transparent image at scale device pixels per logical pixel. Each call
// is one paint of the widget.
inline QImage renderWidget(QWidget& widget, qreal scale = 1.0) {
    QImage image(qCeil(widget.width() * scale), qCeil(widget.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The device pixel at the centre of logical pixel (x, y), un-premultiplied.
inline QColor logicalPixel(const QImage& image, int x, int y) {
    const qreal s = image.devicePixelRatio();
    return image.pixelColor(qFloor((x + 0.5) * s), qFloor((y + 0.5) * s));
}

inline bool near(const QColor& c, int r, int g, int b, int tolerance = 2) {
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance && c.alpha() == 255;
}

// Counts paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Processes events until the condition holds or the deadline passes; returns the condition.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Delivers everything pending, including the repaints requested so far.
inline void flushPaints() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
