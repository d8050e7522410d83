/*
 * Turns a panel's look into pixels and keeps that look up to date. renderGradientPanel makes a
 * transparent image, fills the background if one is given and calls paintGradientPanel, which
 * takes its brush from panelBrush, fills the shape and then lays the border over it. The setters
 * write into the shared look and schedule a repaint, so the next paint event reads the new values.
 */
#include "GDIpPanelBase.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

QBrush panelBrush(const TGradientPanelLook& look, QSize client) {
    if (look.singleColour)
        return QBrush(look.topColour.toQColor());
    // For a 100 x 50 client the rectangle is (-1, -1, 101, 51), so a vertical gradient runs from y
    // = -1 to y = 50, just outside pixel rows 0 to 49.
    const QRectF r = panelBrushRect(client);
    const QPointF end = look.gradientMode == GradientMode::Vertical ? r.bottomLeft() : r.topRight();
    QLinearGradient gradient(r.topLeft(), end);
    gradient.setColorAt(0, look.topColour.toQColor());
    gradient.setColorAt(1, look.bottomColour.toQColor());
    gradient.setSpread(QGradient::RepeatSpread);
    return QBrush(gradient);
}

void fillRoundedRect(QPainter& surface, const QBrush& brush, qreal radius, const QRectF& rect,
                     bool smoothing) {
    surface.setRenderHint(QPainter::Antialiasing, smoothing);
    surface.fillPath(roundedRectPath(rect.x(), rect.y(), rect.width(), rect.height(), radius), brush);
}

void drawRoundedRect(QPainter& surface, const QPen& pen, qreal radius, const QRectF& rect, bool smoothing) {
    surface.setRenderHint(QPainter::Antialiasing, smoothing);
    // Filling the pen's outline rather than stroking: the raster engine's fast path for thin pens covers
    // each segment on its own and leaves lighter pixels where the straight edges meet the arcs.
    const QPainterPathStroker stroker(pen);
    surface.fillPath(
        stroker.createStroke(roundedRectPath(rect.x(), rect.y(), rect.width(), rect.height(), radius)),
        pen.brush());
}

void paintGradientPanel(QPainter& surface, const TGradientPanelLook& look, QSize client, int inset) {
    surface.save();
    // Whole coordinates name pixel centres here (x = 0 is the middle of the first column), so the border
    // lines land on whole pixels and the fill's edges sit under them.
    surface.translate(0.5, 0.5);
    const QBrush brush = panelBrush(look, client);
    // With a client 100 wide and inset 2 the width is 98: at scale 1 a square-cornered fill covers
    // columns 0 to 97, the border's right line falls on column 98, and column 99 gets nothing from
    // the shape. Inset 1 puts that line on column 99.
    const QRectF shape(0, 0, client.width() - inset, client.height() - inset);
    if (look.radius == 0) {
        surface.setRenderHint(QPainter::Antialiasing, false);
        // The pixels whose centres lie in [0, w) x [0, h): the integer rectangle (0, 0, w, h).
        surface.fillRect(shape.translated(-0.5, -0.5), brush);
    } else {
        // Smoothing matters only here and for the rounded border; a radius of 0 paints without
        // anti-aliasing whatever the setting.
        fillRoundedRect(surface, brush, look.radius, shape, look.smoothing);
    }
    if (look.border) {
        QPen pen(look.borderColour.toQColor(), 1.0);
        // Qt's default bevel join would cut off the outline's square corners.
        pen.setJoinStyle(Qt::MiterJoin);
        if (look.radius == 0) {
            surface.setRenderHint(QPainter::Antialiasing, false);
            surface.setPen(pen);
            surface.setBrush(Qt::NoBrush);
            surface.drawRect(shape);
        } else {
            drawRoundedRect(surface, pen, look.radius, shape, look.smoothing);
        }
    }
    surface.restore();
}

QImage renderGradientPanel(QSize client, qreal scale, const TGradientPanelLook& look, int inset,
                           const QColor& backColour) {
    QImage image = createPaintImage(client, scale);
    // An empty client gives a null image, which cannot be painted on.
    if (image.isNull())
        return image;
    QPainter p(&image);
    if (backColour.isValid())
        p.fillRect(QRect(QPoint(0, 0), client), backColour);
    paintGradientPanel(p, look, client, inset);
    return image;
}

TGDIpPanelBase::TGDIpPanelBase(QWidget* owner) : QWidget(owner) {}

void TGDIpPanelBase::setSmoothing(bool value) {
    look.smoothing = value;
    update();
}

void TGDIpPanelBase::setTopColour(const TGDIpColour& value) {
    look.topColour.Assign(&value);
    update();
}

void TGDIpPanelBase::setBottomColour(const TGDIpColour& value) {
    look.bottomColour.Assign(&value);
    update();
}

void TGDIpPanelBase::setGradientDirection(EGDIpGradientDirection value) {
    fGradientDirection = value;
    // Both fields must change together: GradientDirection() reads back fGradientDirection, while
    // painting uses only the mode in look. Any value but gdVertical paints horizontally.
    look.gradientMode = value == gdVertical ? GradientMode::Vertical : GradientMode::Horizontal;
    update();
}

void TGDIpPanelBase::setRadius(quint8 value) {
    look.radius = value;
    update();
}

void TGDIpPanelBase::setBorder(bool value) {
    look.border = value;
    update();
}

void TGDIpPanelBase::setBorderColour(const TGDIpColour& value) {
    look.borderColour.Assign(&value);
    update();
}

void TGDIpPanelBase::setSingleColour(bool value) {
    if (look.singleColour == value)
        return;
    look.singleColour = value;
    update();
}
