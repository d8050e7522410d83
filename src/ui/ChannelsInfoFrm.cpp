/*
 * Shows the channel information with its pictures and closes on the button or when the microphone
 * is removed. The constructor registers the form with the device manager last; done and the
 * destructor both take it off again through FormClose, where the flag lets only the first call
 * act.
 */
#include "ChannelsInfoFrm.h"

#include "DeviceAccess.h"
#include "ModalResult.h"
#include "Pictures.h"
#include "ui_ChannelsInfoFrm.h"

TChannelsInfoForm::TChannelsInfoForm(QWidget* owner)
    : TBaseForm(owner), form(std::make_unique<Ui::TChannelsInfoForm>()) {
    form->setupUi(this);
    formCreated();
    form->iconImage->setPixmap(Pictures::pixmap(QStringLiteral("CHANNELINFOICON"), devicePixelRatio()));
    form->switchImage->setPixmap(Pictures::pixmap(QStringLiteral("CHANNELSWITCH"), devicePixelRatio()));
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // "Close" is both the default and the cancel button.
    connect(form->closeBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FormCreate();
}

TChannelsInfoForm::~TChannelsInfoForm() { FormClose(); }

void TChannelsInfoForm::FormCreate() {
    deviceManager().addConnectionListener(this);
    registered = true;
}

void TChannelsInfoForm::FormClose() {
    if (registered) {
        registered = false;
        deviceManager().removeConnectionListener(this);
    }
}

void TChannelsInfoForm::done(int result) {
    // Unregistering comes before the base class closes the dialog, so no notification reaches it
    // afterwards.
    FormClose();
    TBaseForm::done(result);
}

void TChannelsInfoForm::deviceConnected(bool) {}
void TChannelsInfoForm::deviceConnectedWithError() {}

void TChannelsInfoForm::deviceRemoved() {
    // Leaves the device manager's list while it is still notifying; the manager allows that.
    FormClose();
    // done calls FormClose once more, which finds the flag cleared and does nothing.
    done(mrAbort);
}
