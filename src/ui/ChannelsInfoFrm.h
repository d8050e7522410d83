/*
 * Gives a read-only dialog that stays a connection listener from its constructor until it is
 * closed or destroyed.
 */
#pragma once
// "Channel Information": explains channel use and where the channel switch is.

#include "BaseForm.h"
#include "DeviceManagerListeners.h"

#include <memory>

namespace Ui {
class TChannelsInfoForm;
}

class TChannelsInfoForm : public TBaseForm, public IDeviceManagerConnectionListener {
    Q_OBJECT
public:
    explicit TChannelsInfoForm(QWidget* owner);
    // Defined in the source file, where the Ui class is complete, as the unique_ptr needs to
    // delete it.
    ~TChannelsInfoForm() override;

    void deviceConnected(bool queryingDisabled) override;
    void deviceConnectedWithError() override;
    void deviceRemoved() override;

    void done(int result) override;

    Ui::TChannelsInfoForm& ui() { return *form; }

private:
    void FormCreate();
    void FormClose();

    std::unique_ptr<Ui::TChannelsInfoForm> form;
    // True while the device manager holds this form as a listener.
    bool registered = false;
};
