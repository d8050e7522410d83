/*
 * Renders the shape into a fresh transparent image on each paint event, then draws it at the
 * widget's origin.
 */
#include "GDIpGradientPanel.h"

#include <QPainter>

TGDIpGradientPanel::TGDIpGradientPanel(QWidget* owner) : TGDIpPanelBase(owner) {}

TGDIpGradientPanel::~TGDIpGradientPanel() = default;

void TGDIpGradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), renderGradientPanel(size(), paintScale(painter), look, shapeInset));
}
