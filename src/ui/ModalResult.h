#pragma once
// Results of the program's modal windows. OK and Cancel are Qt's own Accepted and Rejected; Abort closes
// a settings dialog whose microphone has gone.

#include <QDialog>

enum TModalResult : int {
    mrCancel = QDialog::Rejected,
    mrOK = QDialog::Accepted,
    mrAbort = 3,
};
