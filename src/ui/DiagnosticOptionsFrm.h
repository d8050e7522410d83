#pragma once
// "Diagnostic Options": which log types the logger writes, where the log file is, and a way to open it.

#include "BaseForm.h"
#include "Logger.h"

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

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TDiagnosticOptionsForm> form;
    // The log type of each list row, in row order; the records belong to the logger.
    std::vector<TLogger::TRegisteredLogType*> rowTypes;
};
