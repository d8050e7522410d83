/*
 * Turns a request and the known state of a microphone into one plan, or into the first refusal met
 * on the way. plan picks the source file, passes it through the gate, weighs its version, copies
 * it and then fills the input for the checks and the history row. makeJob hands that result to a
 * job, and updateAvailable answers the smaller question of whether to offer an update.
 */
#include "UpdatePlanner.h"

#include "FirmwareFiles.h"
#include "Logger.h"
#include "UpdateCheck.h"
#include "UpdateJob.h"
#include "UpdateMessages.h"

#include <QFileInfo>

namespace UpdatePlanner {

namespace {

const QString msgBaseFileMissing = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "The base update file is missing. Please reinstall this application to restore the missing file."));

// Takes the plan by value, so the caller gets back what was worked out before the refusal: a
// NotNewer plan still carries verdict and fileVersion, while file is empty.
TPlan refused(TPlan plan, TRefusal why, const QString& message) {
    plan.refusal = why;
    plan.message = message;
    return plan;
}

} // namespace

TSource automaticSource(const TPlannedMicrophone& mic) {
    return mic.callsForHelp ? TSource::BaseFile : TSource::NewestLocal;
}

bool passesGate(const QString& path) {
    return !path.isEmpty() && isFlashableFile(QFileInfo(path).absoluteFilePath());
}

TPlan plan(const TRequest& request, const TPlannedMicrophone& mic) {
    TPlan p;
    p.port = mic.port;
    // Only a microphone that calls for help may go on without an answer, because the version rule
    // below needs the version it answered with.
    if (!mic.callsForHelp && !mic.answered)
        return refused(p, TRefusal::NotAnswered, UpdateMessages::contactLost);

    QString source;
    switch (request.source) {
    case TSource::GivenFile:
        source = request.givenFile;
        break;
    case TSource::NewestLocal:
        source = request.newestLocalFile;
        if (source.isEmpty())
            return refused(p, TRefusal::NoFile,
                           QStringLiteral("No firmware file in ") + TUpdateCheck::dataFolder());
        break;
    case TSource::BaseFile:
        source = request.programFolder + baseUpdateFileName;
        if (!QFileInfo::exists(source))
            return refused(p, TRefusal::BaseFileMissing, msgBaseFileMissing);
        break;
    }
    if (!passesGate(source))
        return refused(p, TRefusal::NotFirmware, UpdateMessages::invalidFile);

    // The version rule: a newer file at once, the same or an older one only when the user says so. A
    // microphone that calls for help tells no version and takes whatever it is given.
    const QString name = QFileInfo(source).fileName();
    if (isFirmwareFileName(name))
        versionFromFileName(name, p.fileVersion);
    // Skipped cases keep the default verdict Newer. Otherwise a Same or Older file passes only
    // with allowNotNewer, and the verdict stays in the plan: installed 1.3 and file 1.2 give Older
    // even when allowed.
    if (!mic.callsForHelp && request.source != TSource::BaseFile) {
        p.verdict = UpdatePolicy::judge(mic.version, p.fileVersion);
        if (p.verdict != UpdatePolicy::TVerdict::Newer && !request.allowNotNewer)
            return refused(p, TRefusal::NotNewer,
                           UpdatePolicy::reason(p.verdict, mic.versionText, p.fileVersion.toShortString()));
    }

    // The flashing library serves the data folder: every file is flashed from a copy there.
    QString copyMessage;
    // The copy comes after every other refusal, so a declined file is not copied, and before the
    // readiness input, which needs p.file.
    if (!TUpdateCheck::copyToDataFolder(QFileInfo(source).absoluteFilePath(), p.file, copyMessage))
        return refused(p, TRefusal::CopyFailed, copyMessage);

    p.readiness.devicePath = mic.devicePath;
    p.readiness.firmwareFile = p.file;
    p.readiness.dataFolder = TUpdateCheck::dataFolder();
    p.readiness.battery = mic.callsForHelp ? -1 : mic.battery;
    p.readiness.callsForHelp = mic.callsForHelp;
    p.readiness.simulated = mic.simulated;
    // What the new firmware may reset; a microphone that calls for help told nothing.
    if (!mic.callsForHelp)
        p.kept = mic.settings;
    p.attempt.serialNumber = mic.callsForHelp ? QString() : mic.serialNumber;
    p.attempt.product = mic.product;
    p.attempt.versionBefore = mic.callsForHelp ? QString() : mic.versionText;
    return p;
}

std::unique_ptr<TUpdateJob> makeJob(const TPlan& plan, const TUpdateDeviceAccess& access,
                                    std::shared_ptr<TUpdateHistory> history) {
    auto job = std::make_unique<TUpdateJob>(access);
    const TReadinessInput input = plan.readiness;
    // The input is captured by value because the job may outlive the plan; the checks run when
    // this function is called, not here.
    job->readiness = [input] {
        return UpdateReadiness::check(input);
    };
    job->recordHistory(std::move(history), plan.attempt);
    job->keepSettings(plan.kept);
    return job;
}

bool updateAvailable(bool callsForHelp, bool answered, const THLVersionNumber& installed,
                     const QString& localFile, const THLVersionNumber& localVersion) {
    // A call for help needs no local file. For the rest an equal version is no update: 1.2
    // installed and 1.2 on disk give false.
    if (callsForHelp)
        return true;
    return answered && !localFile.isEmpty() && localVersion.higherThan(installed);
}

bool updateAvailable(const TPlannedMicrophone& mic, const QString& localFile,
                     const THLVersionNumber& localVersion) {
    return updateAvailable(mic.callsForHelp, mic.answered, mic.version, localFile, localVersion);
}

} // namespace UpdatePlanner
