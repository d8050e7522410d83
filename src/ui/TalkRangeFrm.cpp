#include "TalkRangeFrm.h"

#include "DeviceAccess.h"
#include "ModalResult.h"
#include "Pictures.h"
#include "ui_TalkRangeFrm.h"

#include <algorithm>

TTalkRangeForm::TTalkRangeForm(QWidget* owner) : TBaseForm(owner), form(std::make_unique<Ui::TTalkRangeForm>()) {
    form->setupUi(this);
    formCreated();
    form->iconImage->setPixmap(Pictures::pixmap(QStringLiteral("TALKRANGEICON"), devicePixelRatio()));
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
    form->levelTrackbar->setValue(std::clamp(value - 1, form->levelTrackbar->minimum(), form->levelTrackbar->maximum()));
}

void TTalkRangeForm::deviceConnected(bool) {}
void TTalkRangeForm::deviceConnectedWithError() {}
void TTalkRangeForm::deviceRemoved() { done(mrAbort); }
