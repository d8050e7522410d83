#pragma once
// What the two gradient panels share: their properties and how they paint their shape. A panel paints a
// rectangle, optionally with rounded corners, filled with one colour or a two-colour linear gradient, and
// optionally outlined with a one-pixel border.

#include "GDIpColour.h"
#include "GDIpDrawing.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QWidget>

enum EGDIpGradientDirection : quint8 { gdHorizontal = 0, gdVertical = 1 };

// Everything a panel paint depends on.
struct TGradientPanelLook {
    TGDIpColour topColour{211, 211, 211};
    TGDIpColour bottomColour{128, 128, 128};
    TGDIpColour borderColour{96, 96, 96};
    bool smoothing = true;
    quint8 radius = 0;
    bool border = false;
    GradientMode gradientMode = GradientMode::Vertical;
    bool singleColour = false;
};

// The panel's brush: top colour alone, or a gradient from top to bottom colour spanning one pixel beyond
// the client area on every side, top to bottom (vertical) or left to right (horizontal).
QBrush panelBrush(const TGradientPanelLook& look, QSize client);

// Fill and outline of a rounded rectangle, anti-aliased when smoothing.
void fillRoundedRect(QPainter& surface, const QBrush& brush, qreal radius, const QRectF& rect,
                     bool smoothing);
void drawRoundedRect(QPainter& surface, const QPen& pen, qreal radius, const QRectF& rect, bool smoothing);

// Paints the panel shape (0, 0, CW - inset, CH - inset) with its fill and border. Coordinates address
// pixel centres, so a one-pixel border at x = 0 covers exactly the first column at any scale.
void paintGradientPanel(QPainter& surface, const TGradientPanelLook& look, QSize client, int inset);

// A fresh transparent image of the client size at the given scale with the panel painted on it; a valid
// backColour first fills the whole client area.
QImage renderGradientPanel(QSize client, qreal scale, const TGradientPanelLook& look, int inset,
                           const QColor& backColour = QColor());

class TGDIpPanelBase : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Smoothing READ Smoothing WRITE setSmoothing)
    Q_PROPERTY(TGDIpColour TopColour READ TopColour WRITE setTopColour)
    Q_PROPERTY(TGDIpColour BottomColour READ BottomColour WRITE setBottomColour)
    Q_PROPERTY(EGDIpGradientDirection GradientDirection READ GradientDirection WRITE setGradientDirection)
    Q_PROPERTY(quint8 Radius READ Radius WRITE setRadius)
    Q_PROPERTY(bool Border READ Border WRITE setBorder)
    Q_PROPERTY(TGDIpColour BorderColour READ BorderColour WRITE setBorderColour)
    Q_PROPERTY(bool SingleColour READ SingleColour WRITE setSingleColour)

public:
    bool Smoothing() const { return look.smoothing; }
    // The panel's own colour objects: changing one of their components does not repaint the panel.
    TGDIpColour& TopColour() { return look.topColour; }
    const TGDIpColour& TopColour() const { return look.topColour; }
    TGDIpColour& BottomColour() { return look.bottomColour; }
    const TGDIpColour& BottomColour() const { return look.bottomColour; }
    TGDIpColour& BorderColour() { return look.borderColour; }
    const TGDIpColour& BorderColour() const { return look.borderColour; }
    EGDIpGradientDirection GradientDirection() const { return fGradientDirection; }
    GradientMode gradientMode() const { return look.gradientMode; }
    quint8 Radius() const { return look.radius; }
    bool Border() const { return look.border; }
    bool SingleColour() const { return look.singleColour; }

    // Every writer but SingleColour's repaints even when the value is unchanged.
    void setSmoothing(bool value);
    void setTopColour(const TGDIpColour& value);
    void setBottomColour(const TGDIpColour& value);
    void setGradientDirection(EGDIpGradientDirection value);
    void setRadius(quint8 value);
    void setBorder(bool value);
    void setBorderColour(const TGDIpColour& value);
    void setSingleColour(bool value);

protected:
    explicit TGDIpPanelBase(QWidget* owner);

    TGradientPanelLook look;
    EGDIpGradientDirection fGradientDirection = gdVertical;
};
