#pragma once
// Colour arithmetic and drawing helpers shared by the painted controls. Everything here is pure (no
// widget state), so the geometry and colour rules can be tested without painting a widget.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QtGlobal>

class QPainter;

// Colour in the drawing layout: alpha in bits 24..31, red 16..23, green 8..15, blue 0..7.
using ARGB = quint32;

// Colour of ordinary controls in their stored layout: red in bits 0..7, green 8..15, blue 16..23. The top
// byte is ignored by every conversion, so system colour references are not resolved.
enum class TColor : quint32 {};

constexpr quint8 argbAlpha(ARGB c) {
    return static_cast<quint8>(c >> 24);
}
constexpr quint8 argbRed(ARGB c) {
    return static_cast<quint8>(c >> 16);
}
constexpr quint8 argbGreen(ARGB c) {
    return static_cast<quint8>(c >> 8);
}
constexpr quint8 argbBlue(ARGB c) {
    return static_cast<quint8>(c);
}
constexpr ARGB makeARGB(quint8 a, quint8 r, quint8 g, quint8 b) {
    return (ARGB{a} << 24) | (ARGB{r} << 16) | (ARGB{g} << 8) | ARGB{b};
}

// Toolkit colour to an opaque ARGB colour.
constexpr ARGB colourToARGB(TColor colour) {
    const auto v = static_cast<quint32>(colour);
    return makeARGB(255, static_cast<quint8>(v), static_cast<quint8>(v >> 8), static_cast<quint8>(v >> 16));
}

// ARGB colour to a toolkit colour; alpha is dropped.
constexpr TColor argbToColour(ARGB colour) {
    return TColor{ARGB{argbRed(colour)} | (ARGB{argbGreen(colour)} << 8) | (ARGB{argbBlue(colour)} << 16)};
}

// A channel value forced into 0..255; amounts outside their expected range must not wrap around.
constexpr quint8 clampChannel(qint64 value) {
    return static_cast<quint8>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Adds amount (meant to be >= 0) to red, green and blue, each capped at 255; alpha unchanged.
constexpr ARGB lighten(ARGB colour, int amount) {
    auto up = [amount](quint8 c) {
        return clampChannel(qint64{c} + amount);
    };
    return makeARGB(argbAlpha(colour), up(argbRed(colour)), up(argbGreen(colour)), up(argbBlue(colour)));
}

// Subtracts amount (meant to be >= 0) from red, green and blue, each floored at 0; alpha unchanged.
constexpr ARGB darken(ARGB colour, int amount) {
    auto down = [amount](quint8 c) {
        return clampChannel(qint64{c} - amount);
    };
    return makeARGB(argbAlpha(colour), down(argbRed(colour)), down(argbGreen(colour)),
                    down(argbBlue(colour)));
}

inline QColor toQColor(ARGB colour) {
    return QColor::fromRgba(colour);
}

// Mode of a two-colour linear gradient: colours run left to right or top to bottom.
enum class GradientMode { Horizontal = 0, Vertical = 1 };

// Device pixels per logical pixel of the surface a painter draws on (the screen's ratio for a widget,
// the target's for QWidget::render into a scaled image).
qreal paintScale(const QPainter& painter);

// A fresh, fully transparent image of the logical size, with scale device pixels per logical pixel.
QImage createPaintImage(QSize logicalSize, qreal scale);

// Closed rounded-rectangle outline with quarter arcs of radius r at the corners, built segment by segment:
// top edge, top-right arc, right edge, bottom-right arc, bottom edge, bottom-left arc, left edge,
// top-left arc. Straight segments stop at x + w - 2r and y + h - 2r; the path joins each segment to the
// next with a straight line. Fill rule: odd-even.
QPainterPath roundedRectPath(qreal x, qreal y, qreal width, qreal height, qreal radius);

// Rectangle a panel's brush spans: one pixel beyond the client area on every side.
QRectF panelBrushRect(QSize client);
