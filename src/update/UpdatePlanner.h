#pragma once
// Which update a microphone gets, decided in one place for the window and the command line: the file
// (one given by the user, the newest one in the data folder, or the base file for a microphone that
// calls for help), the one gate every file passes, the version rule and its question, the copy into the
// data folder, the checks' input, the settings to keep and the history row's start. The front ends ask
// the planner, show its refusal or its question, and run the job it makes.

#include "HL.Types.h"
#include "SettingsKeeper.h"
#include "UpdateHistory.h"
#include "UpdatePolicy.h"
#include "UpdateReadiness.h"

#include <QString>

#include <memory>
#include <optional>

class TUpdateJob;
struct TUpdateDeviceAccess;

// The microphone as the front end knows it now.
struct TPlannedMicrophone {
    int port = 0;
    // It asked for an update instead of answering: it tells no version, battery or settings.
    bool callsForHelp = false;
    // Its summary tells its version, battery and settings (false while none has come).
    bool answered = false;
    THLVersionNumber version;
    QString versionText; // as it reported it
    int battery = -1;
    QString serialNumber;
    QString product; // USB product id
    QString devicePath;
    bool simulated = false;
    std::optional<TKeptSettings> settings;
};

namespace UpdatePlanner {

enum class TSource {
    GivenFile,   // a file the user chose (also for a microphone that calls for help)
    NewestLocal, // the newest firmware file in the data folder
    BaseFile,    // the base file beside the program, for a microphone that calls for help
};

// NewestLocal, or BaseFile for a microphone that calls for help.
TSource automaticSource(const TPlannedMicrophone& mic);

struct TRequest {
    TSource source = TSource::NewestLocal;
    QString givenFile;       // GivenFile
    QString newestLocalFile; // NewestLocal: the scan's file (full path), empty when there is none
    QString programFolder;   // BaseFile: where the base file lies, with its final separator
    // The user said yes to a file whose version is not newer than the microphone's.
    bool allowNotNewer = false;
};

enum class TRefusal {
    None,
    NoFile,          // no firmware file in the data folder
    NotFirmware,     // the file fails the gate
    BaseFileMissing, // the base file is not beside the program
    CopyFailed,      // the copy into the data folder failed
    NotNewer,        // the version is the microphone's or older: a question for the user
    NotAnswered,     // the microphone has neither answered nor called for help
};

struct TPlan {
    TRefusal refusal = TRefusal::None;
    // The refusal's text, in English (the window translates it): for NotNewer the reason, which the
    // window follows with its question and the command line with its --yes hint.
    QString message;
    UpdatePolicy::TVerdict verdict = UpdatePolicy::TVerdict::Newer;
    QString file;                 // in the data folder, the file the job flashes
    THLVersionNumber fileVersion; // 0.0 for the base file, whose name tells none
    TReadinessInput readiness;    // English texts; a window sets localized
    std::optional<TKeptSettings> kept;
    TAttemptStart attempt; // the history row's start (the job adds the file)
    int port = 0;

    bool ok() const { return refusal == TRefusal::None; }
};

// The one gate for a file to flash: a regular file (no link, no device) of a sane size that starts with
// "usec" and carries a firmware name or the base file's name.
bool passesGate(const QString& path);

TPlan plan(const TRequest& request, const TPlannedMicrophone& mic);

// A job for the plan: its checks (the plan's input unless the caller gives others), its history row and
// the settings it keeps. Started with start(plan.file, plan.port).
std::unique_ptr<TUpdateJob> makeJob(const TPlan& plan, const TUpdateDeviceAccess& access,
                                    std::shared_ptr<TUpdateHistory> history);

// "Update available", the same for the window's label, check-update, the notices and the metrics: the
// microphone calls for help, or the newest local file is newer than what it answered with.
bool updateAvailable(const TPlannedMicrophone& mic, const QString& localFile,
                     const THLVersionNumber& localVersion);
bool updateAvailable(bool callsForHelp, bool answered, const THLVersionNumber& installed,
                     const QString& localFile, const THLVersionNumber& localVersion);

} // namespace UpdatePlanner
