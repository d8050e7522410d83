/*
 * Lets the user pick a channel for both switch positions and checks the pair before the dialog may
 * close with mrOK. OK refuses two equal channels, then asks about legacy channels and after that
 * about expansion channels; a No puts the lists concerned back to the microphone's values and
 * keeps the dialog open. The form is a connection listener until done or destruction, so the
 * microphone can go, and the dialog end with mrAbort, even while a question is open.
 */
#include "ChannelsFrm.h"

#include "ChannelsInfoFrm.h"
#include "DeviceAccess.h"
#include "KeyboardLink.h"
#include "ModalResult.h"
#include "Pictures.h"
#include "ResourceStrings.h"
#include "UtilsGui.h"
#include "ui_ChannelsFrm.h"

#include <QPointer>

namespace {
void selectChannel(QComboBox* combo, int value) {
    // Index -1 leaves a combo box without a selection, so a number outside the list shows as
    // nothing chosen.
    combo->setCurrentIndex(value >= 0 && value < TChannelsForm::ChannelCount ? value : -1);
}
} // namespace

TChannelsForm::TChannelsForm(QWidget* owner) : TBaseForm(owner), form(std::make_unique<Ui::TChannelsForm>()) {
    form->setupUi(this);
    formCreated();
    form->iconImage->setPixmap(Pictures::pixmap(QStringLiteral("CHANNELSICON"), devicePixelRatio()));
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // The items go in by channel number, which is what lets the combo index serve as the channel
    // without a lookup.
    for (int i = 0; i < ChannelCount; ++i) {
        form->switch1Combo->addItem(ResourceStrings::channelName(i));
        form->switch2Combo->addItem(ResourceStrings::channelName(i));
    }
    connect(form->okBttn, &QPushButton::clicked, this, &TChannelsForm::okBttnClick);
    connect(form->cancelBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(form->moreInfoLinkLabel, &QLabel::linkActivated, this, &TChannelsForm::moreInfoLinkLabelLinkClick);
    makeKeyboardLink(form->moreInfoLinkLabel);
    // The first switch has the focus: Enter on the link would otherwise be the first key to confirm.
    form->switch1Combo->setFocus(Qt::OtherFocusReason);
    FormCreate();
}

TChannelsForm::~TChannelsForm() { FormClose(); }

void TChannelsForm::FormCreate() {
    deviceManager().addConnectionListener(this);
    registered = true;
}

void TChannelsForm::FormClose() {
    if (registered) {
        registered = false;
        deviceManager().removeConnectionListener(this);
    }
}

void TChannelsForm::done(int result) {
    // Leaves the listener list first, so a later removal of the microphone cannot call done again
    // on a closed form.
    FormClose();
    TBaseForm::done(result);
}

int TChannelsForm::channel1() const { return form->switch1Combo->currentIndex(); }
void TChannelsForm::setChannel1(int value) { selectChannel(form->switch1Combo, value); }
int TChannelsForm::channel2() const { return form->switch2Combo->currentIndex(); }
void TChannelsForm::setChannel2(int value) { selectChannel(form->switch2Combo, value); }

void TChannelsForm::okBttnClick() {
    // The indices as they were when OK was pressed; a reset below leaves the dialog open for another try.
    const int i1 = channel1();
    const int i2 = channel2();
    // The questions below wait for an answer while events still run, so the form may be closed or
    // deleted before they return.
    QPointer<TChannelsForm> self(this);

    // Lists at or above `from` go back to the microphone's current values.
    const auto resetFrom = [this, i1, i2](int from) {
        // With 5 and 2 chosen and No to the legacy question, the first list is reset and the
        // second keeps 2.
        if (i1 >= from)
            setChannel1(deviceManager().channel1());
        if (i2 >= from)
            setChannel2(deviceManager().channel2());
    };

    // Two lists without a selection are both -1 and stop here as well.
    if (i1 == i2) {
        showError(ResourceStrings::sameChannelError());
        return;
    }
    if (i1 >= FirstLegacyChannel || i2 >= FirstLegacyChannel) {
        const bool yes = askYesNo(ResourceStrings::legacyChannelQuestion());
        // The pointer is tested first, since result() may not be called on a deleted form.
        if (!self || result() == mrAbort)
            return; // the microphone went while the question was open
        if (!yes) {
            resetFrom(FirstLegacyChannel);
            return;
        }
    }
    const auto isExpansion = [](int i) { return i >= FirstExpansionChannel && i < FirstLegacyChannel; };
    if (isExpansion(i1) || isExpansion(i2)) {
        const bool yes = askYesNo(ResourceStrings::expansionChannelQuestion());
        if (!self || result() == mrAbort)
            return;
        if (!yes) {
            // There is no upper bound here: a legacy channel already confirmed in the first
            // question goes back too.
            resetFrom(FirstExpansionChannel);
            return;
        }
    }
    done(mrOK);
}

void TChannelsForm::moreInfoLinkLabelLinkClick() {
    // The information dialog registers itself as a listener, so it closes by its own deviceRemoved
    // when the microphone goes.
    TChannelsInfoForm info(this);
    info.exec();
}

void TChannelsForm::deviceConnected(bool) {}
void TChannelsForm::deviceConnectedWithError() {}
void TChannelsForm::deviceRemoved() { done(mrAbort); }
