/*
 * Lets the user pick a power level on a track bar and closes itself when the microphone goes away.
 * The form listens to the device manager from construction until it is closed or destroyed. OK,
 * Cancel and a removed device all end in done(), which stops the listening before the base class
 * finishes the dialog.
 */
#include "TalkRangeFrm.h"

#include "DeviceAccess.h"
#include "ModalResult.h"
#include "Pictures.h"
#include "ui_TalkRangeFrm.h"

#include <QProxyStyle>

#include <algorithm>

namespace {

// The track bar's thumb: 40 pixels across the track (its length, in track bar terms) and half that along
// it, so the five positions are easy to hit. The rest of the look is the application style's.
class TTrackBarStyle : public QProxyStyle {
public:
    static constexpr int thumbLength = 40;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_SliderThickness:
        case PM_SliderControlThickness:
            return thumbLength;
        case PM_SliderLength:
            return thumbLength / 2;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

TTalkRangeForm::TTalkRangeForm(QWidget* owner) : TBaseForm(owner), form(std::make_unique<Ui::TTalkRangeForm>()) {
    form->setupUi(this);
    formCreated();
    form->iconImage->setPixmap(Pictures::pixmap(QStringLiteral("TALKRANGEICON"), devicePixelRatio()));
    // setStyle() does not take ownership of the style, so the track bar is made its parent and
    // deletes it.
    auto* trackBarStyle = new TTrackBarStyle;
    trackBarStyle->setParent(form->levelTrackbar);
    form->levelTrackbar->setStyle(trackBarStyle);
    setFixedSize(size().expandedTo(minimumSizeHint()));
    connect(form->okBttn, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(form->cancelBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FormCreate();
}

TTalkRangeForm::~TTalkRangeForm() { FormClose(); }

void TTalkRangeForm::FormCreate() {
    deviceManager().addConnectionListener(this);
    registered = true;
}

// Runs from done() and again from the destructor; the flag makes the second call do nothing. The
// destructor's call covers a form destroyed without done(), which would otherwise leave the
// manager a dangling listener.
void TTalkRangeForm::FormClose() {
    if (registered) {
        registered = false;
        deviceManager().removeConnectionListener(this);
    }
}

void TTalkRangeForm::done(int result) {
    FormClose();
    TBaseForm::done(result);
}

int TTalkRangeForm::level() const { return form->levelTrackbar->value() + 1; }

void TTalkRangeForm::setLevel(int value) {
    // With positions 0 to 4, level 9 becomes 8 and is limited to 4, which level() reads back as 5.
    form->levelTrackbar->setValue(std::clamp(value - 1, form->levelTrackbar->minimum(), form->levelTrackbar->maximum()));
}

void TTalkRangeForm::deviceConnected(bool) {}
void TTalkRangeForm::deviceConnectedWithError() {}
void TTalkRangeForm::deviceRemoved() { done(mrAbort); }
