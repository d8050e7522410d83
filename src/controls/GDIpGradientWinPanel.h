#pragma once
// Container gradient panel: fills its whole client area with its background colour first, then paints the
// panel shape one pixel larger than the light-weight panel's, so its border reaches the last column and
// row. Child controls sit on it. A background colour with transparency lets the parent show through.

#include "GDIpPanelBase.h"

#include <QColor>

class TGDIpGradientWinPanel : public TGDIpPanelBase {
    Q_OBJECT
    Q_PROPERTY(QColor BackColour READ BackColour WRITE setBackColour)
    Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)

public:
    static constexpr int shapeInset = 1;

    explicit TGDIpGradientWinPanel(QWidget* owner = nullptr);
    ~TGDIpGradientWinPanel() override;

    // The colour painted under the shape; by default the system's window background, followed as the
    // palette changes. An invalid colour returns to that default.
    QColor BackColour() const;
    void setBackColour(const QColor& value);

    // Whether Tab moves the focus here; a click always focuses the panel.
    bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
    void setTabStop(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fBackColour; // invalid: the system's window background
};
