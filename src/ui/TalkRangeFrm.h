#pragma once
// "TalkRange - Microphone Power Adjustment": five power levels on a vertical track bar, level 1
// ("Talk longer", lowest power) at the top.

#include "BaseForm.h"
#include "DeviceManagerListeners.h"

#include <memory>

namespace Ui {
class TTalkRangeForm;
}

class TTalkRangeForm : public TBaseForm, public IDeviceManagerConnectionListener {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
public:
    explicit TTalkRangeForm(QWidget* owner);
    ~TTalkRangeForm() override;

    // 1 to 5: the track bar position + 1. Writing a value outside 1 to 5 puts the thumb at the nearer end.
    int level() const;
    void setLevel(int value);

    void deviceConnected(bool queryingDisabled) override;
    void deviceConnectedWithError() override;
    void deviceRemoved() override;

    void done(int result) override;

    Ui::TTalkRangeForm& ui() { return *form; }

private:
    void FormCreate();
    void FormClose();

    std::unique_ptr<Ui::TTalkRangeForm> form;
    bool registered = false;
};
