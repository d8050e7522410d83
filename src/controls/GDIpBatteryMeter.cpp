/*
 * Draws a battery whose width follows its sizing properties and whose fill shows a position in
 * percent. The free functions work out rectangles, fill width, colour and animation step from
 * plain values, and renderBatteryMeter turns them into an image. The widget holds the properties
 * and the animation counter; paintEvent gathers them into a TBatteryMeterLook and draws the
 * result. While charging, the timer merely requests repaints and paintEvent moves the counter, so
 * the animation's pace depends on how often the widget is painted. Contrast and motion preferences
 * are asked for at paint time, so a change shows at the next paint.
 */
#include "GDIpBatteryMeter.h"

#include "BatteryMeterAccessible.h"
#include "DesktopPreferences.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Values beyond the range of int stop at its ends instead of wrapping round.
int saturateToInt(qint64 v) {
    return static_cast<int>(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Division rounding down, where C++ rounds towards zero: -50 / 100 gives -1 here, not 0. It
// matters for negative positions; b must not be 0.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Vertical gradient between two rows. Pixel rows are sampled at their centres, half a pixel below the
// row's top edge, which is where the gauge's colours are specified.
QLinearGradient verticalGradient(int x, int yFrom, ARGB from, int yTo, ARGB to) {
    QLinearGradient g(QPointF(x, yFrom + 0.5), QPointF(x, yTo + 0.5));
    g.setColorAt(0, toQColor(from));
    g.setColorAt(1, toQColor(to));
    // The callers put the two stops one row outside the painted rectangle on either side, so the
    // painted rows lie between them and the repetition does not show.
    g.setSpread(QGradient::RepeatSpread);
    return g;
}

// The largest bold face, at least 6 pixels, whose glyphs of `text` fit the height.
QFont textFontFor(const QFont& base, const QString& text, int height) {
    QFont font = base;
    font.setBold(true);
    // The search starts above the height because a glyph's ink is usually lower than the font's
    // pixel size. It ends at 7; size 6 is then taken without measuring, so in a very low gauge the
    // text may be taller than asked.
    for (int size = height + 4; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).tightBoundingRect(text).height() <= height)
            return font;
    }
    font.setPixelSize(6);
    return font;
}

// The high-contrast gauge's level: frame, flat fill and the percentage over both.
void paintHighContrastLevel(QPainter& p, const QRect& cell, const QRect& area, const QRect& fill,
                            const TBatteryMeterLook& look) {
    // The frame sits in the inner gap; without a gap it takes the fill's outermost pixels.
    const bool gap = area.left() > cell.left() && area.top() > cell.top();
    // Both stay empty when there is no fill; the text then lies wholly on the cell's background.
    QRect frame;
    QRect inside;
    if (!fill.isEmpty()) {
        frame = gap ? fill.adjusted(-1, -1, 1, 1) : fill;
        // Without a gap a fill up to two pixels wide leaves nothing inside, and the level shows as
        // frame colour alone.
        inside = gap ? fill : fill.adjusted(1, 1, -1, -1);
        const ARGB frameColour = readableOn(look.innerCol);
        // The frame is painted as a solid block and the fill goes over it, leaving a one-pixel
        // edge.
        p.fillRect(frame, toQColor(frameColour));
        if (!inside.isEmpty())
            p.fillRect(inside, toQColor(look.fillColour));
    }
    if (look.text.isEmpty() || area.height() <= 0)
        return;
    // A pixel clear of the frame above and below: glyphs touching it read as cut.
    const QFont font =
        textFontFor(look.font, look.text, area.height() > 8 ? area.height() - 2 : area.height());
    const QRectF glyphs = QFontMetricsF(font).tightBoundingRect(look.text);
    // The bounding rectangle is relative to the start of the baseline, so its left and top are
    // subtracted to centre the ink itself rather than the text's origin.
    const QPointF origin(area.x() + (area.width() - glyphs.width()) / 2 - glyphs.left(),
                         area.y() + (area.height() - glyphs.height()) / 2 - glyphs.top());
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Each part of the text in the colour that reads on what lies under it.
    const struct {
        QRegion region;
        ARGB under;
    } parts[] = {{QRegion(cell).subtracted(QRegion(frame)), look.innerCol},
                 {QRegion(frame).subtracted(QRegion(inside)), readableOn(look.innerCol)},
                 {QRegion(inside), look.fillColour}};
    for (const auto& part : parts) {
        if (part.region.isEmpty())
            continue;
        // The same text is drawn at the same origin for each region, clipped to it. A digit that
        // straddles the end of the fill thus changes colour partway through without shifting.
        p.setClipRegion(part.region);
        p.setPen(toQColor(readableOn(part.under)));
        p.drawText(origin, look.text);
    }
    p.setClipping(false);
}

} // namespace

ARGB readableOn(ARGB background) {
    const QColor under = toQColor(background);
    const ARGB black = makeARGB(255, 0, 0, 0);
    const ARGB white = makeARGB(255, 255, 255, 255);
    // A tie goes to black.
    return contrastRatio(under, toQColor(black)) >= contrastRatio(under, toQColor(white)) ? black : white;
}

// With the default sizes (border 4, nub 4, gap 2) and a client of 116 by 25, the body is 112 wide,
// the nub starts at x 111 and is 5 by 8, the cell is 104 by 17 at (4, 4), and the fill area is 100
// by 13 at (6, 6). A client too small for its borders gives negative widths or heights, which the
// drawing code has to treat as empty.
TBatteryMeterGeometry batteryMeterGeometry(QSize client, int borderSize, int nubWidth, int innerGap) {
    const int cw = client.width();
    const int ch = client.height();
    const int b = borderSize;
    const int n = nubWidth;
    const int g = innerGap;
    const int nubHeight = ch / 3;
    const int cellWidth = cw - n - 2 * b;
    TBatteryMeterGeometry geo;
    geo.body = QRect(0, 0, cw - n, ch);
    geo.nub = QRect(cw - n - 1, ch / 2 - nubHeight / 2, n + 1, nubHeight);
    geo.cell = QRect(b, b, cellWidth, ch - 2 * b);
    geo.fillArea = QRect(b + g, b + g, cellWidth - 2 * g, ch - 2 * b - 2 * g);
    return geo;
}

// The inverse of the geometry: the fill area comes out as the segments' total width. The defaults
// give 2 * 4 + 4 + 2 * 2 + 10 * 10 = 116. The sum is made in 64 bits so that large properties
// cannot overflow before the result is limited.
int batteryMeterWidth(int borderSize, int nubWidth, int innerGap, int numSegments, int segmentWidth) {
    return saturateToInt(2 * qint64{borderSize} + nubWidth + 2 * qint64{innerGap} +
                         qint64{numSegments} * segmentWidth);
}

int meterFillWidth(int position, int fillAreaWidth) {
    // nearbyint rounds in the default mode: to nearest, ties to even.
    const double width = std::nearbyint(position / 100.0 * fillAreaWidth);
    // Position 50 over a width of 25 is 12.5 and gives 12; over 27 it is 13.5 and gives 14.
    return saturateToInt(static_cast<qint64>(std::clamp(width, -1e18, 1e18)));
}

ARGB meterFillColour(int position, ARGB low, ARGB medium, ARGB high) {
    if (position >= 75)
        return high;
    if (position <= 25)
        return low;
    return medium;
}

// With position 45, 10 segments and a fill area of 100, a segment is 10 wide and the level is 4
// whole segments. The counter climbs to 10, which shows 100, and the following step returns it to
// 4, which shows 40. A counter already beyond the count goes to the level as well.
TChargingStep chargingStep(int frame, int position, int numSegments, int fillAreaWidth) {
    if (position == 100)
        return {frame, fillAreaWidth};
    // No segments means nothing to step through: the meter shows full (the counter equals the count).
    const int segment = numSegments > 0 ? fillAreaWidth / numSegments : 0;
    const qint64 level = floorDiv(qint64{position} * numSegments, 100);
    const int next = frame < numSegments ? frame + 1 : saturateToInt(level);
    // The last step takes the full width because the segment width is rounded down: an area of 105
    // has 10 segments of 10, which would leave 5 pixels unlit.
    const int fill = next == numSegments ? fillAreaWidth : saturateToInt(qint64{next} * segment);
    return {next, fill};
}

QImage renderBatteryMeter(QSize client, qreal scale, const TBatteryMeterGeometry& geo,
                          const TBatteryMeterLook& look) {
    QImage image = createPaintImage(client, scale);
    // Nothing can be painted on a null image; the caller's drawImage draws nothing for it.
    if (image.isNull())
        return image;
    QPainter p(&image);
    const QColor border = toQColor(look.borderCol);
    // The order makes the border: the body is filled whole, and the cell painted over it leaves
    // the border's width showing.
    p.fillRect(geo.body, border);
    if (geo.nub.height() > 0)
        p.fillRect(geo.nub, border);

    const QRect& cell = geo.cell;
    if (look.highContrast)
        p.fillRect(cell, toQColor(look.innerCol));
    else
        p.fillRect(cell, verticalGradient(cell.x(), cell.y() - 1, darken(look.innerCol, look.innerDarken),
                                          cell.y() + cell.height(), look.innerCol));

    // A level outside 0..100 must not paint over the border or beyond the gauge.
    const QRect& area = geo.fillArea;
    // qMax keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow, when a narrow client gives the area a negative width.
    const int fillWidth = std::clamp(look.fillWidth, 0, qMax(0, area.width()));
    const QRect fill =
        fillWidth > 0 && area.height() > 0 ? QRect(area.x(), area.y(), fillWidth, area.height()) : QRect();
    if (look.highContrast)
        paintHighContrastLevel(p, cell, area, fill, look);
    else if (!fill.isEmpty())
        p.fillRect(fill, verticalGradient(fill.x(), fill.y() - 1, lighten(look.fillColour, look.meterLighten),
                                          fill.y() + fill.height(), look.fillColour));
    return image;
}

QString batteryHintText(int position) {
    return QString::number(position) + QStringLiteral("% charge");
}

QString batteryPercentText(int position) {
    // Context and source text are those of the screen reader's plain level, so one translation
    // serves both.
    return QCoreApplication::translate("TGDIpBatteryMeter", "%1 %").arg(position);
}

TGDIpBatteryMeter::TGDIpBatteryMeter(QWidget* owner) : QWidget(owner) {
    // Done here so that the factory is in place before a screen reader can ask about this meter.
    TBatteryMeterAccessible::installFactory();
    resize(width(), defaultHeight);
    updateTimer.setInterval(defaultUpdateInterval);
    connect(&updateTimer, &QTimer::timeout, this, &TGDIpBatteryMeter::onUpdateTimer);
    // The timer runs from the start, charging or not; onUpdateTimer ignores the ticks that are not
    // needed.
    updateTimer.start();
    // The converted colours start as 0, so they must be filled before the first paint.
    updateColours();
    updateWidth();
}

TGDIpBatteryMeter::~TGDIpBatteryMeter() {
    updateTimer.stop();
}

// field is one of this object's own colour members. An unchanged value costs no repaint; otherwise
// the converted colours are refreshed first, since painting reads those and not the properties.
void TGDIpBatteryMeter::setColour(TColor& field, TColor value) {
    if (field == value)
        return;
    field = value;
    updateColours();
    update();
}

void TGDIpBatteryMeter::setSize(int& field, int value) {
    if (field == value)
        return;
    field = value;
    updateWidth();
}

void TGDIpBatteryMeter::setInnerColour(TColor value) {
    setColour(fInnerColour, value);
}
void TGDIpBatteryMeter::setBorderColour(TColor value) {
    setColour(fBorderColour, value);
}
void TGDIpBatteryMeter::setLowColour(TColor value) {
    setColour(fLowColour, value);
}
void TGDIpBatteryMeter::setMediumColour(TColor value) {
    setColour(fMediumColour, value);
}
void TGDIpBatteryMeter::setHighColour(TColor value) {
    setColour(fHighColour, value);
}

void TGDIpBatteryMeter::setInnerDarken(int value) {
    if (fInnerDarken == value)
        return;
    fInnerDarken = value;
    update();
}

void TGDIpBatteryMeter::setMeterLighten(int value) {
    if (fMeterLighten == value)
        return;
    fMeterLighten = value;
    update();
}

void TGDIpBatteryMeter::setNumSegments(int value) {
    setSize(fNumSegments, value);
}
void TGDIpBatteryMeter::setSegmentWidth(int value) {
    setSize(fSegmentWidth, value);
}
void TGDIpBatteryMeter::setBorderSize(int value) {
    setSize(fBorderSize, value);
}
void TGDIpBatteryMeter::setNubWidth(int value) {
    setSize(fNubWidth, value);
}
void TGDIpBatteryMeter::setInnerGap(int value) {
    setSize(fInnerGap, value);
}

void TGDIpBatteryMeter::setIsCharging(bool value) {
    if (fIsCharging == value)
        return;
    fIsCharging = value;
    chargingAnimFrame = fPosition;
    update();
    QAccessibleValueChangeEvent changed(this, fPosition); // the value's text says whether it charges
    QAccessible::updateAccessibility(&changed);
}

void TGDIpBatteryMeter::setPosition(int value) {
    if (fPosition == value)
        return;
    // Stored before the event goes out, because a screen reader may ask for the value in response
    // and is answered from this field.
    fPosition = value;
    update();
    QAccessibleValueChangeEvent changed(this, value);
    QAccessible::updateAccessibility(&changed);
}

void TGDIpBatteryMeter::setUpdateInterval(int milliseconds) {
    updateTimer.setInterval(milliseconds);
}

QSize TGDIpBatteryMeter::sizeHint() const {
    return QSize(width(), defaultHeight);
}

// Negative or huge properties are limited to the widths a widget can have.
void TGDIpBatteryMeter::updateWidth() {
    // The width follows the sizing properties; layouts may change the height only.
    setFixedWidth(
        std::clamp(batteryMeterWidth(fBorderSize, fNubWidth, fInnerGap, fNumSegments, fSegmentWidth), 0,
                   QWIDGETSIZE_MAX));
}

void TGDIpBatteryMeter::updateColours() {
    innerCol = colourToARGB(fInnerColour);
    borderCol = colourToARGB(fBorderColour);
    lowCol = colourToARGB(fLowColour);
    mediumCol = colourToARGB(fMediumColour);
    highCol = colourToARGB(fHighColour);
}

// Requests a paint and leaves the counter to paintEvent. A meter that is not charging, or must
// stand still, is not repainted by the timer.
void TGDIpBatteryMeter::onUpdateTimer() {
    if (!fIsCharging || TDesktopPreferences::reducedMotion())
        return;
    update();
}

void TGDIpBatteryMeter::paintEvent(QPaintEvent*) {
    const QSize client = size();
    const TBatteryMeterGeometry geo = batteryMeterGeometry(client, fBorderSize, fNubWidth, fInnerGap);
    TBatteryMeterLook look;
    look.innerCol = innerCol;
    look.borderCol = borderCol;
    look.innerDarken = fInnerDarken;
    look.meterLighten = fMeterLighten;
    look.highContrast = TDesktopPreferences::highContrast();
    // Text and font are filled in for high contrast only; the designed look does not draw them.
    if (look.highContrast) {
        look.text = batteryPercentText(fPosition);
        look.font = font();
    }
    if (fIsCharging && TDesktopPreferences::reducedMotion()) {
        // Still at the level, in the charging colour; the animation's step is kept for when motion
        // is welcome again.
        look.fillWidth = meterFillWidth(fPosition, geo.fillArea.width());
        look.fillColour = highCol;
    } else if (fIsCharging) {
        const TChargingStep step =
            chargingStep(chargingAnimFrame, fPosition, fNumSegments, geo.fillArea.width());
        // Kept for the next paint, which continues from this step.
        chargingAnimFrame = step.frame;
        look.fillWidth = step.fillWidth;
        look.fillColour = highCol;
    } else {
        // The width may lie outside the fill area for a position outside 0 to 100;
        // renderBatteryMeter limits it.
        look.fillWidth = meterFillWidth(fPosition, geo.fillArea.width());
        look.fillColour = meterFillColour(fPosition, lowCol, mediumCol, highCol);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), renderBatteryMeter(client, paintScale(painter), geo, look));
}
