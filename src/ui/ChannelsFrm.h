#pragma once
// "Channel Assignments": the radio channels of the microphone's two switch positions.

#include "BaseForm.h"
#include "DeviceManagerListeners.h"
#include "SettingRules.h"

#include <memory>

namespace Ui {
class TChannelsForm;
}

class TChannelsForm : public TBaseForm, public IDeviceManagerConnectionListener {
    Q_OBJECT
    Q_PROPERTY(int channel1 READ channel1 WRITE setChannel1)
    Q_PROPERTY(int channel2 READ channel2 WRITE setChannel2)
public:
    // List indices are the microphone's channel numbers: A..E are 0..4, the legacy channels 5 and 6.
    static constexpr int ChannelCount = 7;
    static constexpr int FirstLegacyChannel = SettingRules::firstLegacyChannel;
    static constexpr int FirstExpansionChannel = SettingRules::firstExpansionChannel;

    explicit TChannelsForm(QWidget* owner);
    ~TChannelsForm() override;

    // The selected index; -1 when nothing is selected. Writing a number outside 0..6 clears the selection.
    int channel1() const;
    void setChannel1(int value);
    int channel2() const;
    void setChannel2(int value);

    void deviceConnected(bool queryingDisabled) override;
    void deviceConnectedWithError() override;
    void deviceRemoved() override;

    void done(int result) override;

    Ui::TChannelsForm& ui() { return *form; }

private:
    void FormCreate();
    void FormClose();
    void okBttnClick();
    void moreInfoLinkLabelLinkClick();

    std::unique_ptr<Ui::TChannelsForm> form;
    bool registered = false;
};
