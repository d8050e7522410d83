#pragma once
// Base class of every window of the program: system font on creation, kept on screen when shown, and
// an OnShown notification that runs once the show has completed and the event loop has come round.

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QPushButton;

class TBaseForm : public QDialog {
    Q_OBJECT
public:
    // Posted to the form itself at the end of every show; its handler runs OnShown.
    static constexpr int WM_FORM_SHOWN = 0x82BD;
    static constexpr QEvent::Type FormShownEvent = static_cast<QEvent::Type>(QEvent::User + WM_FORM_SHOWN);

    // Waits for the font configuration being read at start (TFontWarmUp) before anything lays out text.
    explicit TBaseForm(QWidget* owner = nullptr);

    // Moves the form onto a monitor's work area when it lies wholly outside every one.
    void EnsureOnScreen();

    using TNotifyEvent = std::function<void(QObject* sender)>;
    const TNotifyEvent& OnShown() const { return FOnShown; }
    void setOnShown(TNotifyEvent handler) { FOnShown = std::move(handler); }

    // The placement rule on plain rectangles, so it can be checked without monitors. Returns the form's
    // new top-left corner (unchanged when it overlaps any work area).
    static QPoint ensureOnScreenPosition(const QRect& form, const QList<QRect>& workAreas);
    // True when the form lies outside the work area by the rule's four tests.
    static bool isOutsideWorkArea(const QRect& form, const QRect& workArea);

    // The windows' own light look, every role of every colour group: the windows paint white backgrounds
    // and grey panels of their own, so their texts cannot take the desktop's colours, which a dark or
    // high-contrast scheme makes light. formCreated sets it on every window; it is the palette of a light
    // desktop without a theme of its own, so there the windows look as they always did.
    static QPalette designedPalette();

    // The width a push button needs to show its whole text (and icon) in its style.
    static int neededButtonWidth(const QPushButton* button);
    // Widens the hand-placed buttons of `form` whose texts do not fit, moving the rest of their row left.
    static void fitButtonTexts(QWidget* form);
    // A text size the design gives in pixels (titles), as large at the default font and in proportion
    // to a larger application font.
    static int designedPixelSize(int pixels);
    // Raises the least width the design gave a button in a layout to what its text needs.
    static void fitButtonsInLayouts(QWidget* form);
    // Makes the labels placed by hand on a form without a layout as high as their texts need, moving what
    // lies below each down; returns how much higher the form must be.
    static int fitPlacedLabels(QWidget* form);
    // The size a form laid out by a layout needs at least: its designed size, grown to the layout's least
    // size and, once the form is on show, to the height its wrapped texts take at that width.
    static QSize fittedSize(QWidget* form);

protected:
    // For a window with work to do before its first text: it calls TFontWarmUp::wait() itself before it.
    struct TWaitForFontsLater {};
    TBaseForm(QWidget* owner, TWaitForFontsLater);

    // Derived constructors call this right after setupUi: the designed layout gets the system's face.
    void formCreated();
    // The form's own show handler, run by the show step before EnsureOnScreen.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A form grows to hold its texts (fittedSize, fitPlacedLabels): a larger desktop font, a longer
    // translation or a longer text set later needs more room than the design's size gives. At the
    // default font the design's sizes hold; a form never shrinks.
    void growToFit();

    TNotifyEvent FOnShown;
};
