// Shows every page and dialog of the program with a simulated microphone and saves each as a PNG:
// padmist-screenshots <output folder> <suffix> [language] [--scheme light|dark|high-contrast]
// [--font-size POINTS]. The scheme and the font size are set as a desktop sets them, before the first
// window. Run it on the offscreen platform with QT_SCALE_FACTOR set to the scale wanted.
#include "AboutFrm.h"
#include "ChangeNameFrm.h"
#include "ChannelsFrm.h"
#include "ChannelsInfoFrm.h"
#include "CrashReporter.h"
#include "DesktopSchemes.h"
#include "DeviceAccess.h"
#include "DiagnosticOptionsFrm.h"
#include "FirmwareUpdateFrm.h"
#include "FirmwareUpdater.h"
#include "MainFrm.h"
#include "ResourceStrings.h"
#include "SimulatedMicrophone.h"
#include "TalkRangeFrm.h"
#include "Translations.h"
#include "UpdateHistory.h"
#include "UpdateHistoryFrm.h"
#include "UpdateMessages.h"
#include "Utils.h"
#include "UtilsGui.h"
#include "VirtualBusPortSource.h"
#include "ui_MainFrm.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class Shooter {
public:
    Shooter(QString folder, QString suffix) : folder(std::move(folder)), suffix(std::move(suffix)) {}

    void shoot(QWidget* widget, const QString& name) {
        widget->show();
        waitFor([] { return false; }, 150); // let layouts and animations settle
        const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
        // The strongest compression: the pictures are kept in the repository.
        if (!widget->grab().save(path, "PNG", 0)) {
            QTextStream(stderr) << "cannot save " << path << '\n';
            failed = true;
        }
    }
    // Runs `open`, which shows a modal window and waits for it, takes the picture of that window once it
    // is up (`prepare` may change it first) and closes it again.
    void shootModal(const std::function<void()>& open, const QString& name,
                    const std::function<void(QWidget*)>& prepare = {}) {
        QTimer::singleShot(0, [this, name, prepare] {
            if (!waitFor([] { return QApplication::activeModalWidget() != nullptr; })) {
                QTextStream(stderr) << "no window for " << name << '\n';
                failed = true;
                return;
            }
            QWidget* window = QApplication::activeModalWidget();
            if (prepare)
                prepare(window);
            shoot(window, name);
            window->close();
        });
        open();
    }

    bool failed = false;

private:
    QString folder;
    QString suffix;
};

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

SimulatedMicrophone::Config micConfig(const QString& bus) {
    SimulatedMicrophone::Config config;
    config.busFolder = bus;
    config.name = QStringLiteral("Room 101");
    config.serialNumber = QStringLiteral("HL50810042");
    config.firmwareVersion = QStringLiteral("1.20");
    config.battery = 64;
    config.channel1 = 0;
    config.channel2 = 1;
    config.talkRange = 3;
    return config;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ResourceStrings::appTitle());
    QApplication::setApplicationVersion(getAppVersion());
    QStringList args = QApplication::arguments().mid(1);
    QString scheme = QStringLiteral("light");
    int points = 0; // the toolkit's default
    for (qsizetype i = 0; i + 1 < args.size();) {
        if (args.at(i) == QLatin1String("--scheme")) {
            scheme = args.at(i + 1);
        } else if (args.at(i) == QLatin1String("--font-size")) {
            points = args.at(i + 1).toInt();
        } else {
            ++i;
            continue;
        }
        args.remove(i, 2);
    }
    const QStringList schemes{QStringLiteral("light"), QStringLiteral("dark"),
                              QStringLiteral("high-contrast")};
    if (args.size() < 2 || !schemes.contains(scheme) || points < 0) {
        QTextStream(stderr) << "usage: padmist-screenshots <folder> <suffix> [language] "
                               "[--scheme light|dark|high-contrast] [--font-size POINTS]\n";
        return 2;
    }
    if (scheme == QLatin1String("dark"))
        QApplication::setPalette(DesktopSchemes::darkPalette());
    else if (scheme == QLatin1String("high-contrast"))
        QApplication::setPalette(DesktopSchemes::highContrastPalette());
    if (points > 0)
        QApplication::setFont(DesktopSchemes::applicationFont(points));
    // "system" follows the environment (LANGUAGE, LC_ALL, LANG) as the program does.
    const QString language = args.size() > 2 ? args.at(2) : QString();
    if (!language.isEmpty() &&
        !Translations::install(language == QLatin1String("system") ? QLocale::system() : QLocale(language))) {
        QTextStream(stderr) << "no translation for " << language << '\n';
        return 2;
    }
    // A home folder of its own, so the paths the windows show look like a user's.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/padmist-XXXXXX"));
    const QString dataHome = QDir(home.path()).filePath(QStringLiteral(".local/share"));
    QDir().mkpath(dataHome);
    QTemporaryDir bus;
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    QDir().mkpath(args.at(0));
    Shooter shooter(args.at(0), args.at(1));

    auto source = std::make_shared<TVirtualBusPortSource>(bus.path());
    TUSBSerialDeviceMonitor monitor(source);
    monitor.setPassInterval(10);
    TDeviceManager manager(monitor, source);
    manager.comms()->setPollInterval(5);
    useDeviceManager(&manager, &monitor);
    // The window's update check needs the key set file; no update service answers.
    const QString dataFolder = dataHome + QStringLiteral("/Harlune/Padmist/");
    QDir().mkpath(dataFolder);
    writeFile(dataFolder + QStringLiteral("keyset1.txt"), "keys");
    writeFile(dataFolder + QStringLiteral("options.ini"), "[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
    {
        TMainForm window(TMainForm::TStartOptions{false, false});
        shooter.shoot(&window, QStringLiteral("start-page"));

        SimulatedMicrophone mic(micConfig(bus.path()));
        mic.start();
        waitFor([&] { return window.ui().setNameBttn->isEnabled(); });
        shooter.shoot(&window, QStringLiteral("main-page"));

        // A newer firmware in the data folder, as a download leaves it: "Update Now" is offered.
        waitFor([&] { return !window.updater().check.firmwareCheckInProgress(); });
        // The project's sample of that version where the build made one, so the update dialog shows its
        // checks passed.
        const QString newer = dataFolder + QStringLiteral("5081_T_AB_1_30.bin.uld");
        if (!QFile::copy(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../../samples/5081_T_AB_1_30.bin.uld"),
                         newer))
            writeFile(newer, "usec");
        window.updater().updateCheckDone();
        shooter.shoot(&window, QStringLiteral("main-page-update-available"));
        {
            TFirmwareUpdateForm dialog(&window);
            dialog.filename = newer;
            dialog.portNumber = manager.currentDevice() ? manager.currentDevice()->portNumber() : 0;
            dialog.autoStart = false;
            shooter.shoot(&dialog, QStringLiteral("dialog-update"));
        }
        {
            // The checks failing: the file chosen is gone. Start stays disabled and the fix is shown.
            TFirmwareUpdateForm dialog(&window);
            dialog.filename = dataFolder + QStringLiteral("5081_T_AB_1_40.bin.uld");
            dialog.portNumber = manager.currentDevice() ? manager.currentDevice()->portNumber() : 0;
            dialog.autoStart = false;
            shooter.shoot(&dialog, QStringLiteral("dialog-update-not-ready"));
        }

        {
            TChangeNameForm dialog(&window);
            dialog.setDeviceName(manager.name());
            shooter.shoot(&dialog, QStringLiteral("dialog-change-name"));
        }
        {
            TTalkRangeForm dialog(&window);
            dialog.setLevel(manager.talkRange());
            shooter.shoot(&dialog, QStringLiteral("dialog-talkrange"));
        }
        {
            TChannelsForm dialog(&window);
            dialog.setChannel1(manager.channel1());
            dialog.setChannel2(manager.channel2());
            shooter.shoot(&dialog, QStringLiteral("dialog-channels"));
            TChannelsInfoForm info(&dialog);
            shooter.shoot(&info, QStringLiteral("dialog-channel-information"));
        }
        TAboutForm::Show();
        shooter.shoot(TAboutForm::current(), QStringLiteral("dialog-about"));
        {
            TDiagnosticOptionsForm dialog(TAboutForm::current());
            shooter.shoot(&dialog, QStringLiteral("dialog-diagnostic-options"));
        }
        {
            // Two attempts, as a school's first update of a microphone leaves them.
            TUpdateHistory history;
            const QString file = dataFolder + QStringLiteral("5081_T_AB_1_30.bin.uld");
            const auto at = [](int minute) {
                return QDateTime(QDate(2026, 11, 23), QTime(9, minute), Qt::UTC);
            };
            const qint64 failed =
                history.beginAttempt({QStringLiteral("HL50810042"), QStringLiteral("PID_5081"),
                                      QStringLiteral("1.20"), file, at(12)});
            history.completeAttempt(failed,
                                    {TUpdateHistory::resultFailed,
                                     -1,
                                     QStringLiteral("The update could not be completed because contact with "
                                                    "the microphone has been lost."),
                                     {},
                                     4200,
                                     0,
                                     {}});
            const qint64 done =
                history.beginAttempt({QStringLiteral("HL50810042"), QStringLiteral("PID_5081"),
                                      QStringLiteral("1.20"), file, at(14)});
            history.completeAttempt(done,
                                    {TUpdateHistory::resultSucceeded, 3, UpdateMessages::succeeded,
                                     QStringLiteral("1.30"), 38100, 4, QStringLiteral("Name, TalkRange")});
        }
        {
            TUpdateHistoryForm dialog(TAboutForm::current());
            shooter.shoot(&dialog, QStringLiteral("dialog-update-history"));
        }
        TAboutForm::current()->close();

        auto config2 = micConfig(bus.path());
        config2.serialNumber = QStringLiteral("HL50880007");
        config2.productId = QStringLiteral("PID_5088");
        SimulatedMicrophone second(config2);
        second.start();
        waitFor([&] { return window.appState() == TAppState::Error; });
        shooter.shoot(&window, QStringLiteral("error-page"));
        second.unplug();
        mic.unplug();
        waitFor([&] { return window.appState() == TAppState::Idle; });

        window.showUpdatePage();
        shooter.shoot(&window, QStringLiteral("update-page"));

        // The three kinds of message box, each with a text the program shows in it.
        shooter.shootModal([] { showError(ResourceStrings::failureMessageForTag(TDeviceManager::tagSetName)); },
                           QStringLiteral("message-error"));
        shooter.shootModal(
            [] {
                showInfo(QStringLiteral(
                    QT_TRANSLATE_NOOP("Messages", "The microphone has been successfully updated.")));
            },
            QStringLiteral("message-information"));
        shooter.shootModal([] { askYesNo(ResourceStrings::restoreDefaultsQuestion()); },
                           QStringLiteral("message-confirm"));
        window.close();
    }

    // The error report dialog, first as it opens, then with its details shown. Closing it neither
    // restarts anything nor saves the report.
    const QString reportFile = getAppDataPath(QStringLiteral("Harlune\\Padmist")) + CrashReporter::ReportFileName;
    CrashReporter::appendReport(reportFile,
                                CrashReporter::composeReport(QStringLiteral("example of an error no handler caught"),
                                                             CrashReporter::currentStackTrace()));
    shooter.shootModal([&] { CrashReporter::showReportDialog(reportFile, {}); }, QStringLiteral("dialog-error-report"));
    shooter.shootModal([&] { CrashReporter::showReportDialog(reportFile, {}); },
                       QStringLiteral("dialog-error-report-details"), [](QWidget* dialog) {
                           if (auto* details = dialog->findChild<QPushButton*>(QStringLiteral("detailsBttn")))
                               details->click();
                       });
    useDeviceManager(nullptr, nullptr);
    return shooter.failed ? 1 : 0;
}
