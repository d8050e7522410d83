#pragma once
// "Diagnostic Options": which log types the logger writes, where the log file is, a way to open it, and
// the support bundle (SupportBundle.h).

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

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TDiagnosticOptionsForm> form;
    // The log type of each list row, in row order; the records belong to the logger.
    std::vector<TLogger::TRegisteredLogType*> rowTypes;
};
