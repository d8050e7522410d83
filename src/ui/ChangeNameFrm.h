#pragma once
// "Change Microphone Name": edits the name shown on the tower's display (at most 12 characters).

#include "BaseForm.h"
#include "DeviceManagerListeners.h"
#include "SettingRules.h"

#include <QString>
#include <memory>

namespace Ui {
class TChangeNameForm;
}

class TChangeNameForm : public TBaseForm, public IDeviceManagerConnectionListener {
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName)
public:
    static constexpr int MaxNameLength = SettingRules::maxNameLength;

    explicit TChangeNameForm(QWidget* owner);
    ~TChangeNameForm() override;

    // Reading gives the edit text without leading and trailing blanks and control characters.
    QString deviceName() const;
    void setDeviceName(const QString& name);

    // True when a typed character may enter the name: printable ASCII except the double quote, plus
    // the editing controls backspace, copy, paste and ^R.
    static bool isAllowedNameChar(QChar ch);
    // The text with only the characters a name may hold: printable ASCII except the double quote.
    static QString allowedNameText(const QString& text);
    // The counter text for n characters in the edit.
    static QString remainingText(int length);

    void deviceConnected(bool queryingDisabled) override;
    void deviceConnectedWithError() override;
    void deviceRemoved() override;

    void done(int result) override;

    // Controls reached by the main window's tests.
    Ui::TChangeNameForm& ui() { return *form; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void nameEditChange();
    void okBttnClick();

    std::unique_ptr<Ui::TChangeNameForm> form;
    bool registered = false;
};
