#pragma once
// Light-weight gradient panel: paints its shape and nothing else, so the parent shows around rounded
// corners and in the last pixel column and row, which the panel never paints. Sibling controls placed over
// it make a group on a drawn background.

#include "GDIpPanelBase.h"

class TGDIpGradientPanel : public TGDIpPanelBase {
    Q_OBJECT

public:
    // The shape stops this many pixels short of the client area's right and bottom edges.
    static constexpr int shapeInset = 2;

    explicit TGDIpGradientPanel(QWidget* owner = nullptr);
    ~TGDIpGradientPanel() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
