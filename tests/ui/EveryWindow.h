/*
 * Drives one main window through its states, builds each dialog in turn, and hands whatever is
 * showing to a callback supplied by the test. Order matters: the walk starts idle, fills the
 * dialogs from the manager once a microphone is plugged in, brings up the error page with another
 * one, then unplugs them all to get back to idle. The static helpers list the widgets seen on a
 * window and find accelerators they share, so a callback can apply them to the window it receives.
 */
#pragma once
// Every window and page of the program, shown in turn with a simulated microphone, for checks that must
// hold for all of them (accessible names, reading order, texts that fit).

#include "AboutFrm.h"
#include "ChangeNameFrm.h"
#include "ChannelsFrm.h"
#include "ChannelsInfoFrm.h"
#include "CrashReporter.h"
#include "DiagnosticOptionsFrm.h"
#include "FirmwareUpdateFrm.h"
#include "TalkRangeFrm.h"
#include "UpdateHistoryFrm.h"
#include "WindowsFixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <functional>

class EveryWindowFixture : public WindowsFixture {
public:
    // The widgets of `window` that a user sees, on the page shown.
    static QList<QWidget*> visibleWidgets(QWidget* window) {
        QList<QWidget*> seen;
        // The search is recursive and also reaches dialogs parented to this window; comparing
        // w->window() keeps their widgets out of the result.
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisibleTo(window) && w->window() == window)
                seen.append(w);
        return seen;
    }

protected:
    using Visit = std::function<void(const QString& name, QWidget* window)>;

    // A failed ASSERT here returns from this method only: the remaining windows go unvisited while
    // the calling test carries on.
    void visitEveryWindow(const Visit& visit) {
        const auto shown = [&](const QString& name, QWidget* w) {
            w->show();
            QApplication::processEvents(); // layouts settle
            SCOPED_TRACE(name.toStdString());
            visit(name, w);
        };
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
        shown(QStringLiteral("start page"), window.get());
        plugAndShow();
        shown(QStringLiteral("main page"), window.get());
        {
            TChangeNameForm d(window.get());
            d.setDeviceName(manager->name());
            shown(QStringLiteral("name dialog"), &d);
        }
        {
            TTalkRangeForm d(window.get());
            d.setLevel(manager->talkRange());
            shown(QStringLiteral("TalkRange dialog"), &d);
        }
        {
            TChannelsForm d(window.get());
            d.setChannel1(manager->channel1());
            d.setChannel2(manager->channel2());
            shown(QStringLiteral("channels dialog"), &d);
            // Declared after d, so it is destroyed first, while the dialog it was built on still
            // exists.
            TChannelsInfoForm info(&d);
            shown(QStringLiteral("channel information"), &info);
        }
        {
            TFirmwareUpdateForm d(window.get());
            shown(QStringLiteral("update dialog"), &d);
        }
        TAboutForm::Show();
        shown(QStringLiteral("About window"), TAboutForm::current());
        {
            TDiagnosticOptionsForm d(TAboutForm::current());
            shown(QStringLiteral("diagnostic options"), &d);
        }
        {
            TUpdateHistoryForm d(TAboutForm::current());
            shown(QStringLiteral("update history"), &d);
        }
        // Closed only now because the two dialogs above were built on it.
        TAboutForm::current()->close();

        plug(QStringLiteral("PID_5088"),
             [](SimulatedMicrophone::Config& c) { c.serialNumber = QStringLiteral("HL5088001"); });
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Error; }));
        shown(QStringLiteral("error page"), window.get());
        // Both microphones have to go before the window can be idle again.
        for (auto& mic : mics)
            mic->unplug();
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
        window->showUpdatePage();
        shown(QStringLiteral("update page"), window.get());
        window->showStartPage();

        // The error report dialog opens modally from its own entry point.
        const QString reportFile =
            getAppDataPath(QStringLiteral("Harlune\\Padmist")) + CrashReporter::ReportFileName;
        CrashReporter::appendReport(reportFile, CrashReporter::composeReport(QStringLiteral("example"), {}));
        // Registered before the dialog opens, since the modal call below does not return until
        // reject() ends it.
        driver.on<QDialog>([&](QDialog& d) {
            shown(QStringLiteral("error report"), &d);
            d.reject();
        });
        CrashReporter::showReportDialog(reportFile, {});
        EXPECT_TRUE(driver.done());
    }

    // The keyboard accelerator of a text ("&Change" gives 'c'), or a null character.
    static QChar mnemonic(const QString& text) {
        // Stops one short of the end so that at(i + 1) is valid; a lone trailing '&' therefore
        // gives no accelerator.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != u'&')
                continue;
            // A doubled '&' is a literal ampersand, so both are skipped: "A && &B" gives 'b'.
            if (text.at(i + 1) == u'&') {
                ++i;
                continue;
            }
            return text.at(i + 1).toLower();
        }
        return {};
    }

    // Accelerators used twice in one window: "c: Change / Channels".
    static QStringList mnemonicClashes(QWidget* window) {
        QMultiMap<QChar, QString> owners;
        for (QWidget* w : visibleWidgets(window)) {
            // Stays empty for other widgets and for labels without a buddy, which yields a null
            // key and no entry.
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
                text = l->text();
            if (const QChar key = mnemonic(text); !key.isNull())
                owners.insert(key, text);
        }
        QStringList clashes;
        // Unique keys give one line per clash, even when three widgets share a letter.
        for (const QChar key : owners.uniqueKeys())
            if (owners.count(key) > 1)
                clashes << QString(key) + QStringLiteral(": ") +
                               QStringList(owners.values(key)).join(QStringLiteral(" / "));
        return clashes;
    }
};
