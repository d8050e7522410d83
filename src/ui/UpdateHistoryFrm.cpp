/*
 * Shows the recorded firmware update attempts in a table that can be sorted and filtered, and
 * saves the shown ones as CSV. reload() copies the attempts into `rows` and builds one model line
 * for each; a proxy between that model and the view does the sorting and filtering. The first cell
 * of a line carries its index in `rows`, so shownRows() can walk the proxy and return the stored
 * records behind the visible lines. The export therefore writes records, not the translated cell
 * texts. An index fits only the `rows` it was made from, so the vector and the model have to be
 * refilled together.
 */
#include "UpdateHistoryFrm.h"

#include "Pictures.h"
#include "UtilsGui.h"
#include "WinSDS.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Qt::UserRole itself holds the sort key of a cell, so the index into `rows` needs a role of its
// own.
constexpr int rowIndexRole = Qt::UserRole + 1;

// Sets no Qt::UserRole value, which makes TSortProxy compare such cells by their text.
QStandardItem* textItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Numbers sort as numbers.
QStandardItem* numberItem(qint64 value, const QString& shown) {
    auto* item = new QStandardItem(shown);
    // The sort key behind the shown text: compared as text, "10" would come before "9".
    item->setData(value, Qt::UserRole);
    item->setEditable(false);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Fits a message into a one-line cell: line breaks become spaces, then simplified() folds runs of
// whitespace and trims the ends. "a\r\n  b " becomes "a b".
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// Sorts by the number behind a numeric cell, by text elsewhere.
class TSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The numeric comparison needs a key in both cells. In the start column a time that could not
    // be parsed has none, so a pair with such a cell is compared as text.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QVariant a = left.data(Qt::UserRole);
        const QVariant b = right.data(Qt::UserRole);
        if (a.isValid() && b.isValid())
            return a.toLongLong() < b.toLongLong();
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

// The stored texts stay English (the log and the CSV keep them); the table shows them translated.
QString resultText(const QString& result) {
    if (result == TUpdateHistory::resultSucceeded)
        return TUpdateHistoryForm::tr("Succeeded");
    if (result == TUpdateHistory::resultFailed)
        return TUpdateHistoryForm::tr("Failed");
    if (result == TUpdateHistory::resultInterrupted)
        return TUpdateHistoryForm::tr("Interrupted");
    if (result == TUpdateHistory::resultRunning)
        return TUpdateHistoryForm::tr("Running");
    // A result not listed above is shown as it is stored.
    return result;
}

// Names the two known product ids; another id is shown unchanged.
QString productText(const QString& product) {
    if (product == QLatin1String("PID_5081"))
        return TUpdateHistoryForm::tr("Teacher microphone");
    if (product == QLatin1String("PID_5088"))
        return TUpdateHistoryForm::tr("Student microphone");
    return product;
}

QString sessionStateText(int state) {
    switch (state) {
    // -1 leaves the cell empty, yet reload() still stores the number as the sort key, so these
    // rows sort below 0 and up.
    case -1:
        return {};
    case WinSDS::stateIdle:
        return TUpdateHistoryForm::tr("Idle");
    case WinSDS::stateWaiting:
        return TUpdateHistoryForm::tr("Waiting");
    case WinSDS::stateTransferring:
        return TUpdateHistoryForm::tr("Transferring");
    case WinSDS::stateSucceeded:
        return TUpdateHistoryForm::tr("Succeeded");
    case WinSDS::stateFailed:
        return TUpdateHistoryForm::tr("Failed");
    // A number that is not one of the named states is shown as an error code: 42 reads "Error 42".
    default:
        return TUpdateHistoryForm::tr("Error %1").arg(state);
    }
}

// Local time in the user's format; sorts by the moment itself.
QStandardItem* startedItem(const QString& startedUtc) {
    QDateTime when = QDateTime::fromString(startedUtc, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(startedUtc, Qt::ISODate);
    // Neither ISO form matched: the stored text is shown as it is, without a sort key.
    if (!when.isValid())
        return textItem(startedUtc);
    auto* item = textItem(QLocale().toString(when.toLocalTime(), QLocale::ShortFormat));
    // The text in the user's short format does not sort by time, so the milliseconds since the
    // epoch are the key; the tooltip keeps the stored text.
    item->setData(when.toMSecsSinceEpoch(), Qt::UserRole);
    item->setToolTip(startedUtc);
    return item;
}

// Wide enough for a short message; the whole one is in its tooltip.
constexpr int messageColumnWidth = 320;

} // namespace

// A null source is replaced by a default-built TUpdateHistory, so reload() can use `history`
// unchecked. The model, the proxy and the widgets are children of the form, which deletes them.
TUpdateHistoryForm::TUpdateHistoryForm(QWidget* owner, std::shared_ptr<TUpdateHistory> source)
    : TBaseForm(owner), history(source ? std::move(source) : std::make_shared<TUpdateHistory>()),
      model(new QStandardItemModel(0, columnCount, this)), proxy(new TSortProxy(this)),
      view(new QTableView(this)), filterEdit(new QLineEdit(this)),
      exportBttn(new QPushButton(tr("Export CSV..."), this)), closeBttn(new QPushButton(tr("Close"), this)),
      emptyText(new QLabel(tr("No update has been recorded yet."), this)) {
    setWindowTitle(tr("Update History"));
    setWindowIcon(Pictures::appIcon());
    setSizeGripEnabled(true);
    resize(900, 420);

    // The labels follow the order of TColumn, as the items in reload() do; a new column has to
    // take the same place in all three.
    model->setHorizontalHeaderLabels({tr("Started"), tr("Serial Number"), tr("Product"), tr("Result"),
                                      tr("Message"), tr("Version Before"), tr("Version After"), tr("File"),
                                      tr("Settings Restored"), tr("Bytes Sent"), tr("Duration (s)"),
                                      tr("Session State"), tr("File SHA-256")});
    proxy->setSourceModel(model);
    // Only the serial number column is searched, whatever column the table is sorted by.
    proxy->setFilterKeyColumn(colSerial);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    view->setModel(proxy);
    view->setSortingEnabled(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);

    filterEdit->setObjectName(QStringLiteral("serialFilter"));
    filterEdit->setPlaceholderText(tr("Serial number"));
    filterEdit->setClearButtonEnabled(true);
    auto* filterLabel = new QLabel(tr("&Filter by serial number:"), this);
    filterLabel->setBuddy(filterEdit);

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(filterEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exportBttn);
    buttons->addStretch(1);
    buttons->addWidget(closeBttn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(emptyText);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    emptyText->setObjectName(QStringLiteral("emptyLabel"));
    view->setObjectName(QStringLiteral("historyTable"));
    view->setAccessibleName(tr("Update attempts"));
    exportBttn->setObjectName(QStringLiteral("exportBttn"));
    closeBttn->setObjectName(QStringLiteral("closeBttn"));
    // Reading order: the filter above the table, the buttons below it.
    setTabOrder(filterEdit, view);
    setTabOrder(view, exportBttn);
    setTabOrder(exportBttn, closeBttn);
    formCreated();

    chooseCsvFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Export Update History"), suggested,
                                            tr("CSV File (*.csv)"));
    };
    errorBox = showError;
    // A fixed string is matched literally anywhere in the serial number, so "." or "*" has no
    // special meaning; an empty filter shows all rows.
    connect(filterEdit, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(exportBttn, &QPushButton::clicked, this, &TUpdateHistoryForm::exportCsvClick);
    connect(closeBttn, &QPushButton::clicked, this, &QDialog::accept);
    reload();
    // Newest first. The proxy's dynamic sorting, on by default, keeps the chosen order when a
    // later reload() adds rows.
    view->sortByColumn(colStarted, Qt::DescendingOrder);
}

TUpdateHistoryForm::~TUpdateHistoryForm() = default;

// Can be called again at any time after construction: the filter and the sort order belong to the
// proxy and the view and stay as they are.
void TUpdateHistoryForm::reload() {
    QString problem;
    rows = history->rows({}, &problem);
    // A history that cannot be read is not an empty one.
    emptyText->setText(problem.isEmpty() ? tr("No update has been recorded yet.")
                                         : tr("The update history cannot be read: %1").arg(problem));
    // Removes the lines only; clear() would drop the header labels as well.
    model->removeRows(0, model->rowCount());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const THistoryRow& r = rows[i];
        // An item's position in this list is its column, so the order must match TColumn. A
        // duration of 12340 ms is shown as "12.3" but sorts by 12340.
        QList<QStandardItem*> items{
            startedItem(r.startedUtc),
            textItem(r.serialNumber),
            textItem(productText(r.product)),
            textItem(resultText(r.result)),
            textItem(oneLine(r.message)),
            textItem(r.versionBefore),
            textItem(r.versionAfter),
            textItem(r.fileName),
            textItem(r.settingsRestored),
            numberItem(r.bytesSent, QString::number(r.bytesSent)),
            numberItem(r.durationMs, QString::number(double(r.durationMs) / 1000.0, 'f', 1)),
            numberItem(r.sessionState, sessionStateText(r.sessionState)),
            textItem(r.fileSha256)};
        // Ties the line to its record. The proxy moves lines about, so a line's position in the
        // view says nothing about its place in `rows`.
        items.first()->setData(qulonglong(i), rowIndexRole);
        // The cell holds the message folded into one line; the tooltip keeps its line breaks.
        items.at(colMessage)->setToolTip(r.message);
        model->appendRow(items);
    }
    view->resizeColumnsToContents();
    // One long message would otherwise push the columns after it out of sight.
    if (view->columnWidth(colMessage) > messageColumnWidth)
        view->setColumnWidth(colMessage, messageColumnWidth);
    // Depends on the records read, not on the lines shown: a filter that matches nothing leaves
    // the label hidden.
    emptyText->setVisible(rows.empty());
}

std::vector<THistoryRow> TUpdateHistoryForm::shownRows() const {
    std::vector<THistoryRow> shown;
    for (int i = 0; i < proxy->rowCount(); ++i) {
        // Asking through the proxy index gives the line at the shown position i, and the proxy
        // passes the role on to the source cell.
        const std::size_t index = proxy->index(i, colStarted).data(rowIndexRole).toULongLong();
        // Keeps an index outside `rows` from being read.
        if (index < rows.size())
            shown.push_back(rows[index]);
    }
    return shown;
}

void TUpdateHistoryForm::exportCsvClick() {
    const QString path = chooseCsvFile(QDir::homePath() + QStringLiteral("/update-history.csv"));
    // An empty path means the user cancelled: nothing is written and no message appears.
    if (path.isEmpty())
        return;
    QString problem;
    // Writes the rows under the current filter and sort order. Success is silent; a failure is
    // told with the path in the platform's notation.
    if (!TUpdateHistory::writeCsv(shownRows(), path, &problem))
        errorBox(tr("The update history could not be saved to \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), problem));
}
