// The window "Update History": the recorded attempts in a table that sorts, filters by serial number and
// exports what it shows; opened from the About window.
#include "AboutFrm.h"
#include "TestFolder.h"
#include "UpdateHistory.h"
#include "UpdateHistoryFrm.h"
#include "ui_AboutFrm.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the update history window against a small SQLite history kept in a temporary folder.
// Before each fixture test three attempts are recorded with differing dates, serial numbers, byte
// counts and session states, so that each sort or filter has one recognisable result. The tests
// then drive the window's own widgets and read the cells back through the table's model, which
// gives rows as sorted and filtered. Export is run with the file dialog and the error box replaced
// by lambdas. The last test goes through the About window instead and uses a history constructed
// without a path.
class UpdateHistoryFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("5081_T_AB_1_23.bin.uld"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("usec");
        f.close();
        history = std::make_shared<TUpdateHistory>(dir.filePath(QStringLiteral("history.sqlite")));
        // Oldest first; bytes whose text order differs from their number order.
        add(file, QStringLiteral("HL-A1"), QStringLiteral("2026-01-01T10:00:00.000Z"), 900,
            TUpdateHistory::resultSucceeded);
        add(file, QStringLiteral("HL-B7"), QStringLiteral("2026-01-02T10:00:00.000Z"), 200000,
            TUpdateHistory::resultFailed);
        add(file, QStringLiteral("HL-A1"), QStringLiteral("2026-01-03T10:00:00.000Z"), 10000,
            TUpdateHistory::resultSucceeded);
    }

    // Records one attempt in the two steps the history expects: begin gives the id, complete fills
    // in the outcome under that id. A failed assertion here leaves only this helper, so SetUp
    // would go on with the next attempt.
    void add(const QString& file, const QString& serial, const QString& started, qint64 bytes,
             const QString& result) {
        TAttemptStart start;
        start.product = QStringLiteral("PID_5081");
        start.serialNumber = serial;
        start.filePath = file;
        start.started = QDateTime::fromString(started, Qt::ISODateWithMs);
        const qint64 id = history->beginAttempt(start);
        ASSERT_GE(id, 0);
        TAttemptEnd end;
        end.result = result;
        end.bytesSent = bytes;
        // The attempt just begun is already among the rows, so the first call sees size 1 and
        // takes index 0 (12), the second takes -1 and the third 17. A fourth call would run past
        // the end of the list; extend sessionStates along with the attempts.
        end.sessionState = sessionStates.at(int(history->rows().size()) - 1);
        // Carriage returns, a comma and quotes in one text exercise both the one-line display in
        // the table and the quoting in the CSV.
        end.message = QStringLiteral("line one\r\rline, \"two\"");
        history->completeAttempt(id, end);
    }

    // Asks the view's model rather than the history, so row 0 is the top row on screen and
    // filtered rows are absent.
    static QStringList column(const TUpdateHistoryForm& form, int col) {
        QStringList out;
        const QAbstractItemModel* model = form.table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, col).data().toString());
        return out;
    }

    // Members are destroyed in reverse order: the fixture drops its hold on the history before dir
    // deletes the folder with the database, and home goes last.
    ScopedDataHome home;
    QTemporaryDir dir;
    std::shared_ptr<TUpdateHistory> history;
    // Of the attempts in the order added: a flashing error, none reached, a success.
    const QList<int> sessionStates{12, -1, 17};
};

TEST_F(UpdateHistoryFormTest, ShowsTheRowsNewestFirstAndSortsNumbersAsNumbers) {
    TUpdateHistoryForm form(nullptr, history);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Update History"));
    // Local time in the user's format, the stored results in words, the product by its kind.
    const auto local = [](const char* utc) {
        // The expected text is built with the running machine's locale and time zone, so the test
        // doesn't depend on either.
        return QLocale().toString(
            QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODateWithMs).toLocalTime(),
            QLocale::ShortFormat);
    };
    EXPECT_EQ(column(form, TUpdateHistoryForm::colStarted),
              (QStringList{local("2026-01-03T10:00:00.000Z"), local("2026-01-02T10:00:00.000Z"),
                           local("2026-01-01T10:00:00.000Z")}));
    EXPECT_EQ(
        column(form, TUpdateHistoryForm::colResult),
        (QStringList{QStringLiteral("Succeeded"), QStringLiteral("Failed"), QStringLiteral("Succeeded")}));
    EXPECT_EQ(column(form, TUpdateHistoryForm::colProduct).first(), QStringLiteral("Teacher microphone"));
    // Newest first reverses the order of adding: 17 reads as a success, -1 gives an empty cell and
    // 12 is shown as an error number.
    EXPECT_EQ(column(form, TUpdateHistoryForm::colSessionState),
              (QStringList{QStringLiteral("Succeeded"), QString(), QStringLiteral("Error 12")}));
    EXPECT_FALSE(form.emptyLabel()->isVisible());
    // The message is in view without scrolling sideways in the dialog's own size.
    const QHeaderView* header = form.table()->horizontalHeader();
    // Left edge plus width is the column's right edge, which must lie within the visible part of
    // the table.
    EXPECT_LE(header->sectionViewportPosition(TUpdateHistoryForm::colMessage) +
                  header->sectionSize(TUpdateHistoryForm::colMessage),
              form.table()->viewport()->width());
    EXPECT_EQ(column(form, TUpdateHistoryForm::colMessage).first(), QStringLiteral("line one line, \"two\""))
        << "one line per row";

    // A click on the header sorts; bytes by number, not by text.
    form.table()->sortByColumn(TUpdateHistoryForm::colBytes, Qt::AscendingOrder);
    // Sorted as text the order would be 10000, 200000, 900.
    EXPECT_EQ(column(form, TUpdateHistoryForm::colBytes),
              (QStringList{QStringLiteral("900"), QStringLiteral("10000"), QStringLiteral("200000")}));
    form.table()->sortByColumn(TUpdateHistoryForm::colSerial, Qt::DescendingOrder);
    EXPECT_EQ(column(form, TUpdateHistoryForm::colSerial).first(), QStringLiteral("HL-B7"));
}

// A plain TEST with its own database, because the fixture's SetUp would add rows; GoogleTest does
// not allow TEST and TEST_F in one suite, hence the separate suite name.
TEST(UpdateHistoryFormEmpty, SaysSoWhenNothingIsRecorded) {
    QTemporaryDir dir;
    TUpdateHistoryForm form(nullptr,
                            std::make_shared<TUpdateHistory>(dir.filePath(QStringLiteral("h.sqlite"))));
    form.show();
    EXPECT_TRUE(form.emptyLabel()->isVisible());
    EXPECT_EQ(form.emptyLabel()->text(), QStringLiteral("No update has been recorded yet."));
    EXPECT_EQ(form.table()->model()->rowCount(), 0);
}

TEST_F(UpdateHistoryFormTest, FiltersBySerialNumberAndExportsWhatItShows) {
    TUpdateHistoryForm form(nullptr, history);
    form.show();
    QString asked;
    QString target = dir.filePath(QStringLiteral("export.csv"));
    // Captures target by reference, so each later change to it decides what the next export click
    // gets; an empty string stands for a cancelled dialog.
    form.chooseCsvFile = [&](const QString& suggested) {
        asked = suggested;
        return target;
    };
    QStringList errors;
    form.errorBox = [&](const QString& text) {
        errors.append(text);
    };

    // Lower case and only part of the number: the filter must ignore case and match "HL-A1" twice.
    QTest::keyClicks(form.serialFilter(), QStringLiteral("hl-a"));
    EXPECT_EQ(column(form, TUpdateHistoryForm::colSerial),
              (QStringList{QStringLiteral("HL-A1"), QStringLiteral("HL-A1")}));
    // Ascending bytes puts the 900 of 1 January before the 10000 of 3 January, the reverse of the
    // initial order, so the export can be seen to follow the table's sorting.
    form.table()->sortByColumn(TUpdateHistoryForm::colBytes, Qt::AscendingOrder);

    QTest::mouseClick(form.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(asked.endsWith(QStringLiteral(".csv"))) << asked.toStdString();
    QFile csv(target);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Header, two rows in the order shown, and the empty rest after the last CRLF. The message's line
    // breaks stay inside its quotes, so the file has more lines than records: count the records.
    QByteArray all = lines.join('\n');
    EXPECT_TRUE(all.startsWith("started_utc,serial_number,"));
    EXPECT_EQ(all.count("HL-A1"), 2);
    EXPECT_EQ(all.count("HL-B7"), 0) << "filtered out";
    EXPECT_LT(all.indexOf(",900,"), all.indexOf(",10000,")) << "in the order shown";
    // Unlike the table cell, the CSV keeps both carriage returns; the field is quoted and each
    // quote inside it doubled.
    EXPECT_TRUE(all.contains("\"line one\r\rline, \"\"two\"\"\""));
    EXPECT_TRUE(errors.isEmpty());

    // Cancelled: nothing written. A folder that does not exist: the user is told.
    csv.close();
    // The first export must be gone, or the check after the cancelled one would find it.
    ASSERT_TRUE(QFile::remove(target));
    target.clear();
    QTest::mouseClick(form.exportButton(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("export.csv"))));
    target = dir.filePath(QStringLiteral("missing/export.csv"));
    QTest::mouseClick(form.exportButton(), Qt::LeftButton);
    // Exactly one error also shows that the cancelled export reported none.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("could not be saved")))
        << errors.first().toStdString();

    // Clearing the filter shows every row again; Close closes.
    form.serialFilter()->clear();
    EXPECT_EQ(form.table()->model()->rowCount(), 3);
    QTest::mouseClick(form.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

// The attempt is begun but never completed, and must be listed all the same. The fixture's three
// attempts are in another database and must not appear.
TEST_F(UpdateHistoryFormTest, TheAboutWindowOpensItOnTheDataFoldersHistory) {
    TUpdateHistory inDataFolder;
    TAttemptStart start;
    start.serialNumber = QStringLiteral("HLABOUT");
    ASSERT_GE(inDataFolder.beginAttempt(start), 0);

    TAboutForm::Show();
    TAboutForm* about = TAboutForm::current();
    ASSERT_NE(about, nullptr);
    QStringList shown;
    bool opened = false;
    // Queued before the click, because the click does not return until the modal dialog closes;
    // the timer fires inside the dialog's event loop, reads the column and closes it. If no such
    // dialog is active, the assertion leaves just the lambda and opened stays false.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TUpdateHistoryForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = true;
        shown = column(*dialog, TUpdateHistoryForm::colSerial);
        dialog->closeButton()->click();
    });
    about->ui().historyButton->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, QStringList{QStringLiteral("HLABOUT")});
    about->close();
    // Lets events still pending after the close run while the fixture's folders exist.
    QTest::qWait(0);
}

} // namespace
