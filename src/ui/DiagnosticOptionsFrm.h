#pragma once
// "Diagnostic Options": which log types the logger writes, where the log file is, a way to open it, the
// support bundle (SupportBundle.h), and the update check while the program is closed (BackgroundCheck.h).

#include "BackgroundCheck.h"
#include "BaseForm.h"
#include "Logger.h"

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TDiagnosticOptionsForm;
}

class TDiagnosticOptionsForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TDiagnosticOptionsForm(QWidget* owner);
    ~TDiagnosticOptionsForm() override;

    Ui::TDiagnosticOptionsForm& ui() { return *form; }

    void okBttnClick();
    void checkAllBttnClick();
    void viewLogBttnClick();
    void saveBundleBttnClick();

    // The file the bundle goes to, asked of the user with suggested as the proposal; empty when they
    // cancel. Tests replace it, and the message boxes.
    std::function<QString(const QString& suggested)> chooseBundleFile;
    std::function<void(const QString&)> errorBox;
    std::function<void(const QString&)> infoBox;
    // The background check's switch (systemctl --user); tests name their own systemctl.
    TBackgroundCheck backgroundCheck;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TDiagnosticOptionsForm> form;
    // The log type of each list row, in row order; the records belong to the logger.
    std::vector<TLogger::TRegisteredLogType*> rowTypes;
    // The background check's state when the dialog was shown.
    TBackgroundCheck::TState backgroundState = TBackgroundCheck::TState::Unknown;
    QString backgroundCheckDescription; // the switch's tooltip as the form has it
    void showBackgroundState();
};
