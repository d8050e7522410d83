/*
 * Paints the panel shape over a background colour, which is looked up at each paint and comes from
 * the palette unless a valid one was set.
 */
#include "GDIpGradientWinPanel.h"

#include <QPainter>

TGDIpGradientWinPanel::TGDIpGradientWinPanel(QWidget* owner) : TGDIpPanelBase(owner) {
    setFocusPolicy(Qt::ClickFocus);
}

TGDIpGradientWinPanel::~TGDIpGradientWinPanel() = default;

QColor TGDIpGradientWinPanel::BackColour() const {
    // The background of windows and text fields (white in the usual themes), not that of dialogs.
    return fBackColour.isValid() ? fBackColour : palette().color(QPalette::Base);
}

void TGDIpGradientWinPanel::setBackColour(const QColor& value) {
    fBackColour = value;
    update();
}

// False removes only the Tab stop: StrongFocus includes ClickFocus, so a click works in both
// cases.
void TGDIpGradientWinPanel::setTabStop(bool value) {
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TGDIpGradientWinPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0),
                      renderGradientPanel(size(), paintScale(painter), look, shapeInset, BackColour()));
}
