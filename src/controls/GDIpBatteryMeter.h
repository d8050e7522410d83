#pragma once
// Battery gauge: a drawn battery whose fill shows a charge level in percent, animated segment by segment
// while charging. Each paint draws into a fresh transparent image, so the parent shows around the nub.
// When the desktop asks for high contrast the level gets a frame and its percentage as text; when it
// asks for less motion the charging gauge stands still at the level (TDesktopPreferences).

#include "GDIpDrawing.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

// Rectangles of the gauge for a client size (logical pixels).
struct TBatteryMeterGeometry {
    QRect body;     // outline colour, everything but the nub
    QRect nub;      // terminal nub, overlapping the body by one column
    QRect cell;     // inner background inside the border
    QRect fillArea; // the cell shrunk by the inner gap: where the fill may go
};

TBatteryMeterGeometry batteryMeterGeometry(QSize client, int borderSize, int nubWidth, int innerGap);

// The control's width for its sizing properties.
int batteryMeterWidth(int borderSize, int nubWidth, int innerGap, int numSegments, int segmentWidth);

// Fill width when not charging: position percent of the fill area, rounded to nearest, ties to even.
// The position is not clamped, so the result may be negative or wider than the area.
int meterFillWidth(int position, int fillAreaWidth);

// Fill colour when not charging: high at 75 % or more, low at 25 % or less, medium between.
ARGB meterFillColour(int position, ARGB low, ARGB medium, ARGB high);

// One paint of the charging animation: the animation step after this paint and the fill width it shows.
struct TChargingStep {
    int frame;
    int fillWidth;
};

// Advances the step counter (lit segments) by one until the meter is full, then returns to the whole
// segments the position covers. A position of 100 shows a full meter and leaves the counter alone.
TChargingStep chargingStep(int frame, int position, int numSegments, int fillAreaWidth);

// Black or white, whichever reads better on the colour: at least 4.58:1 on any opaque colour.
ARGB readableOn(ARGB background);

// What one paint draws besides the geometry.
struct TBatteryMeterLook {
    ARGB innerCol = 0;
    ARGB borderCol = 0;
    int innerDarken = 0;
    int meterLighten = 0;
    int fillWidth = 0; // may lie outside 0..fillArea width; drawn clamped to the fill area
    ARGB fillColour = 0;
    // High contrast: cell and fill in flat colours, a one-pixel frame around the fill (in the inner gap
    // when there is one), and `text` centred on the fill area, each part of it in black or white for
    // what lies under that part. The designed look otherwise.
    bool highContrast = false;
    QString text;
    QFont font;
};

// Draws the gauge into a fresh transparent image of the client size at scale device pixels per pixel.
QImage renderBatteryMeter(QSize client, qreal scale, const TBatteryMeterGeometry& geometry,
                          const TBatteryMeterLook& look);

// Tooltip text for a charge level: "75% charge".
QString batteryHintText(int position);

// The level as the high-contrast gauge shows it, in the user's language: "75 %" (the screen reader's
// text without "charging").
QString batteryPercentText(int position);

class TGDIpBatteryMeter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TColor InnerColour READ InnerColour WRITE setInnerColour)
    Q_PROPERTY(TColor BorderColour READ BorderColour WRITE setBorderColour)
    Q_PROPERTY(TColor LowColour READ LowColour WRITE setLowColour)
    Q_PROPERTY(TColor MediumColour READ MediumColour WRITE setMediumColour)
    Q_PROPERTY(TColor HighColour READ HighColour WRITE setHighColour)
    Q_PROPERTY(int InnerDarken READ InnerDarken WRITE setInnerDarken)
    Q_PROPERTY(int MeterLighten READ MeterLighten WRITE setMeterLighten)
    Q_PROPERTY(int NumSegments READ NumSegments WRITE setNumSegments)
    Q_PROPERTY(int SegmentWidth READ SegmentWidth WRITE setSegmentWidth)
    Q_PROPERTY(int BorderSize READ BorderSize WRITE setBorderSize)
    Q_PROPERTY(int NubWidth READ NubWidth WRITE setNubWidth)
    Q_PROPERTY(int InnerGap READ InnerGap WRITE setInnerGap)
    Q_PROPERTY(bool IsCharging READ IsCharging WRITE setIsCharging)
    Q_PROPERTY(int Position READ Position WRITE setPosition)
    Q_PROPERTY(int UpdateInterval READ UpdateInterval WRITE setUpdateInterval)

public:
    static constexpr int defaultHeight = 25;
    static constexpr int defaultUpdateInterval = 500; // milliseconds between animation steps

    explicit TGDIpBatteryMeter(QWidget* owner = nullptr);
    ~TGDIpBatteryMeter() override;

    TColor InnerColour() const { return fInnerColour; }
    TColor BorderColour() const { return fBorderColour; }
    TColor LowColour() const { return fLowColour; }
    TColor MediumColour() const { return fMediumColour; }
    TColor HighColour() const { return fHighColour; }
    int InnerDarken() const { return fInnerDarken; }
    int MeterLighten() const { return fMeterLighten; }
    int NumSegments() const { return fNumSegments; }
    int SegmentWidth() const { return fSegmentWidth; }
    int BorderSize() const { return fBorderSize; }
    int NubWidth() const { return fNubWidth; }
    int InnerGap() const { return fInnerGap; }
    bool IsCharging() const { return fIsCharging; }
    int Position() const { return fPosition; }
    int UpdateInterval() const { return updateTimer.interval(); }

    void setInnerColour(TColor value);
    void setBorderColour(TColor value);
    void setLowColour(TColor value);
    void setMediumColour(TColor value);
    void setHighColour(TColor value);
    void setInnerDarken(int value);
    void setMeterLighten(int value);
    void setNumSegments(int value);
    void setSegmentWidth(int value);
    void setBorderSize(int value);
    void setNubWidth(int value);
    void setInnerGap(int value);
    // Switching charging on restarts the animation from the current position.
    void setIsCharging(bool value);
    void setPosition(int value);
    // Milliseconds between animation steps while charging.
    void setUpdateInterval(int milliseconds);

    QSize sizeHint() const override;

protected:
    // Every paint while charging advances the animation by one step, whatever caused it, unless the
    // desktop asks for less motion.
    void paintEvent(QPaintEvent* event) override;

private:
    void setColour(TColor& field, TColor value);
    void setSize(int& field, int value);
    void updateWidth();
    void updateColours();
    void onUpdateTimer();

    TColor fInnerColour{0xFFFFFF};
    TColor fBorderColour{0x808080};
    TColor fLowColour{0x0000FF};
    TColor fMediumColour{0x00FFFF};
    TColor fHighColour{0x008000};
    bool fIsCharging = false;
    int fPosition = 100;
    int fBorderSize = 4;
    int fNubWidth = 4;
    int fInnerGap = 2;
    int fInnerDarken = 25;
    int fMeterLighten = 50;
    int fNumSegments = 10;
    int fSegmentWidth = 10;
    // Converted colours, the only thing kept between paints.
    ARGB innerCol = 0;
    ARGB borderCol = 0;
    ARGB lowCol = 0;
    ARGB mediumCol = 0;
    ARGB highCol = 0;
    QTimer updateTimer{this};  // a child, so it goes with the control
    int chargingAnimFrame = 0; // lit segments in the current animation step
};
