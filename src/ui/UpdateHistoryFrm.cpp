#include "UpdateHistoryFrm.h"

#include "Pictures.h"
#include "UtilsGui.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int rowIndexRole = Qt::UserRole + 1;

QStandardItem* textItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Numbers sort as numbers.
QStandardItem* numberItem(qint64 value, const QString& shown) {
    auto* item = new QStandardItem(shown);
    item->setData(value, Qt::UserRole);
    item->setEditable(false);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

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
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QVariant a = left.data(Qt::UserRole);
        const QVariant b = right.data(Qt::UserRole);
        if (a.isValid() && b.isValid())
            return a.toLongLong() < b.toLongLong();
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

} // namespace

TUpdateHistoryForm::TUpdateHistoryForm(QWidget* owner, std::shared_ptr<TUpdateHistory> source)
    : TBaseForm(owner), history(source ? std::move(source) : std::make_shared<TUpdateHistory>()),
      model(new QStandardItemModel(0, columnCount, this)), proxy(new TSortProxy(this)),
      view(new QTableView(this)), filterEdit(new QLineEdit(this)),
      exportBttn(new QPushButton(tr("Export CSV..."), this)), closeBttn(new QPushButton(tr("Close"), this)) {
    setWindowTitle(tr("Update History"));
    setWindowIcon(Pictures::appIcon());
    setSizeGripEnabled(true);
    resize(900, 420);

    model->setHorizontalHeaderLabels({tr("Started (UTC)"), tr("Serial Number"), tr("Product"),
                                      tr("Version Before"), tr("Version After"), tr("File"), tr("Result"),
                                      tr("Bytes Sent"), tr("Duration (s)"), tr("Session State"),
                                      tr("Message"), tr("Settings Restored"), tr("File SHA-256")});
    proxy->setSourceModel(model);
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
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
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
    connect(filterEdit, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(exportBttn, &QPushButton::clicked, this, &TUpdateHistoryForm::exportCsvClick);
    connect(closeBttn, &QPushButton::clicked, this, &QDialog::accept);
    reload();
    view->sortByColumn(colStarted, Qt::DescendingOrder);
}

TUpdateHistoryForm::~TUpdateHistoryForm() = default;

void TUpdateHistoryForm::reload() {
    rows = history->rows();
    model->removeRows(0, model->rowCount());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const THistoryRow& r = rows[i];
        QList<QStandardItem*> items{
            textItem(r.startedUtc),
            textItem(r.serialNumber),
            textItem(r.product),
            textItem(r.versionBefore),
            textItem(r.versionAfter),
            textItem(r.fileName),
            textItem(r.result),
            numberItem(r.bytesSent, QString::number(r.bytesSent)),
            numberItem(r.durationMs, QString::number(double(r.durationMs) / 1000.0, 'f', 1)),
            r.sessionState >= 0 ? numberItem(r.sessionState, QString::number(r.sessionState))
                                : numberItem(-1, {}),
            textItem(oneLine(r.message)),
            textItem(r.settingsRestored),
            textItem(r.fileSha256)};
        items.first()->setData(qulonglong(i), rowIndexRole);
        items.at(colMessage)->setToolTip(r.message);
        model->appendRow(items);
    }
    view->resizeColumnsToContents();
}

std::vector<THistoryRow> TUpdateHistoryForm::shownRows() const {
    std::vector<THistoryRow> shown;
    for (int i = 0; i < proxy->rowCount(); ++i) {
        const std::size_t index = proxy->index(i, colStarted).data(rowIndexRole).toULongLong();
        if (index < rows.size())
            shown.push_back(rows[index]);
    }
    return shown;
}

void TUpdateHistoryForm::exportCsvClick() {
    const QString path = chooseCsvFile(QDir::homePath() + QStringLiteral("/update-history.csv"));
    if (path.isEmpty())
        return;
    QString problem;
    if (!TUpdateHistory::writeCsv(shownRows(), path, &problem))
        errorBox(tr("The update history could not be saved to \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), problem));
}
