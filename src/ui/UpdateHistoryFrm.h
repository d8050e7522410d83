#pragma once
// The window "Update History": every firmware update recorded on this computer (the window's and the
// command line's), sortable by any column, filtered by serial number, exported as CSV.

#include "BaseForm.h"
#include "UpdateHistory.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

class TUpdateHistoryForm : public TBaseForm {
    Q_OBJECT

public:
    // history null: the data folder's.
    explicit TUpdateHistoryForm(QWidget* owner = nullptr, std::shared_ptr<TUpdateHistory> history = {});
    ~TUpdateHistoryForm() override;

    // The file to export to, or empty when the user cancelled; a save dialog unless a test says otherwise.
    std::function<QString(const QString& suggested)> chooseCsvFile;
    std::function<void(const QString&)> errorBox;

    // Reads the rows again.
    void reload();
    // "Export CSV...": the rows shown, in the order shown.
    void exportCsvClick();

    QTableView* table() const { return view; }
    QLineEdit* serialFilter() const { return filterEdit; }
    QPushButton* exportButton() const { return exportBttn; }
    QPushButton* closeButton() const { return closeBttn; }
    // The rows as shown (filter and sort applied).
    std::vector<THistoryRow> shownRows() const;

    // What a reader looks for first comes first: when, which microphone, how it went and why.
    enum TColumn {
        colStarted,
        colSerial,
        colProduct,
        colResult,
        colMessage,
        colVersionBefore,
        colVersionAfter,
        colFile,
        colSettingsRestored,
        colBytes,
        colDuration,
        colSessionState,
        colSha256,
        columnCount
    };

    // Shown when no attempt is recorded.
    QLabel* emptyLabel() const { return emptyText; }

private:
    std::shared_ptr<TUpdateHistory> history;
    std::vector<THistoryRow> rows;
    QStandardItemModel* model;
    QSortFilterProxyModel* proxy;
    QTableView* view;
    QLineEdit* filterEdit;
    QPushButton* exportBttn;
    QPushButton* closeBttn;
    QLabel* emptyText;
};
