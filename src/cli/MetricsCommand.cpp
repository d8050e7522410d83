/*
 * Collects one TMicMetrics per microphone and turns them into Prometheus text. metricsCommand
 * drives it: it reads the local firmware and the history once, walks the microphones plugged in,
 * then adds those that only the history knows. The serial numbers seen in the first pass keep the
 * second from listing them again. formatMetrics then writes the text, which goes to stdout or
 * replaces the output file. When the ports cannot be listed, the text is still produced, with a
 * success value of 0.
 */
#include "MetricsCommand.h"

#include "CliArguments.h"
#include "DataFile.h"
#include "FirmwareFiles.h"
#include "MicFleet.h"
#include "UpdateCheck.h"
#include "UpdateHistory.h"
#include "UpdatePlanner.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

// Backslashes are doubled first, or the one written for a line end would be doubled too. Quotes
// stay as they are, because HELP text is not quoted.
QString helpText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return escaped;
}

// Fifteen significant digits keep a Unix time with its milliseconds, such as 1700000000.123; the
// default of six would round it to 1.7e+09.
QString number(double value) { return QString::number(value, 'g', 15); }

// One metric and how to read it from a microphone. Extra labels must start with a comma, since
// they are placed directly after the port label.
struct TFamily {
    const char* name;
    const char* help;
    // The sample's value and extra labels for one microphone; nullopt leaves it out.
    std::function<std::optional<double>(const TMicMetrics&, QString& extraLabels)> value;
};

// The newest valid firmware file in the data folder, as check-update finds it, without deleting the
// others; file is its path, empty when there is none.
THLVersionNumber newestLocalFirmware(QString& file) {
    // file is written only when a version beats this starting value, so the caller has to pass it
    // in empty.
    THLVersionNumber newest;
    const QDir dir(TUpdateCheck::dataFolder());
    for (const QString& name : dir.entryList({firmwareFileMask}, QDir::Files)) {
        QString invalid;
        if (!isFirmwareFileName(name) || !isStoredFirmwareFile(dir.filePath(name), invalid))
            continue;
        THLVersionNumber version;
        versionFromFileName(name, version);
        // Strictly higher: of two files with the same version, the first one in the listing is
        // kept.
        if (version.higherThan(newest)) {
            newest = version;
            file = dir.filePath(name);
        }
    }
    return newest;
}

// "PID_5081" becomes "5081", the form a plugged in microphone's product has, so both sources give
// the same label. Text without the prefix is returned unchanged.
QString productOf(const QString& historyProduct) {
    QString product = historyProduct;
    if (product.startsWith(QLatin1String("PID_"), Qt::CaseInsensitive))
        product.remove(0, 4);
    return product;
}

} // namespace

// Backslashes come first here as well: done after the quotes, the escape for a quote would turn
// into two backslashes and a bare quote, which ends the label early.
QString metricLabelValue(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return escaped;
}

// Stops at the first finished row with this serial number, so it relies on the rows being newest
// first. The serial number must not be empty, or it would match rows recorded without one.
void addLastUpdate(TMicMetrics& m, const std::vector<THistoryRow>& rows) {
    for (const THistoryRow& row : rows) {
        if (row.serialNumber != m.serial || row.result == TUpdateHistory::resultRunning)
            continue;
        m.lastUpdateResult = row.result;
        // The end is start plus duration: 1700000000000 ms and 83400 ms give 1700000083.4 s. A
        // start that cannot be parsed leaves the time unset, while the result is still reported.
        const QDateTime start = QDateTime::fromString(row.startedUtc, Qt::ISODateWithMs);
        if (start.isValid())
            m.lastUpdateEndSeconds = double(start.toMSecsSinceEpoch() + row.durationMs) / 1000.0;
        if (m.product.isEmpty())
            m.product = productOf(row.product);
        return;
    }
}

QString formatMetrics(const std::vector<TMicMetrics>& mics, bool success, double durationSeconds) {
    // Keeps "not known" apart from "no": an unset value stays unset and gives no sample, where 0
    // would be a false statement.
    const auto flag = [](const std::optional<bool>& b) -> std::optional<double> {
        return b ? std::optional<double>(*b ? 1.0 : 0.0) : std::nullopt;
    };
    const std::vector<TFamily> families{
        {"padmist_microphone_connected", "1 when the microphone is plugged in, 0 when only the update history knows it.",
         [](const TMicMetrics& m, QString&) { return std::optional<double>(m.connected ? 1 : 0); }},
        {"padmist_microphone_state", "The state padmist-cli list reports (label state), always 1.",
         [](const TMicMetrics& m, QString& extra) -> std::optional<double> {
             if (m.state.isEmpty())
                 return std::nullopt;
             extra = QStringLiteral(",state=\"%1\"").arg(metricLabelValue(m.state));
             return 1;
         }},
        {"padmist_microphone_battery_percent", "Battery charge in percent.",
         [](const TMicMetrics& m, QString&) -> std::optional<double> {
             return m.batteryPercent ? std::optional<double>(*m.batteryPercent) : std::nullopt;
         }},
        {"padmist_microphone_charging", "1 while the microphone charges (it does whenever it is plugged in and answers).",
         [flag](const TMicMetrics& m, QString&) { return flag(m.charging); }},
        {"padmist_microphone_firmware_info", "The firmware version the microphone reports (label version), always 1.",
         [](const TMicMetrics& m, QString& extra) -> std::optional<double> {
             if (m.firmwareVersion.isEmpty())
                 return std::nullopt;
             extra = QStringLiteral(",version=\"%1\"").arg(metricLabelValue(m.firmwareVersion));
             return 1;
         }},
        {"padmist_microphone_update_available",
         "1 when the data folder holds newer firmware than the microphone runs, or the microphone needs an update.",
         [flag](const TMicMetrics& m, QString&) { return flag(m.updateAvailable); }},
        {"padmist_microphone_last_update_success",
         "1 when the last firmware update recorded for the microphone succeeded, 0 when it failed or was "
         "interrupted (label result).",
         [](const TMicMetrics& m, QString& extra) -> std::optional<double> {
             if (m.lastUpdateResult.isEmpty())
                 return std::nullopt;
             extra = QStringLiteral(",result=\"%1\"").arg(metricLabelValue(m.lastUpdateResult));
             // Every finished result other than succeeded counts as 0; the label tells which one
             // it was.
             return m.lastUpdateResult == TUpdateHistory::resultSucceeded ? 1 : 0;
         }},
        {"padmist_microphone_last_update_timestamp_seconds",
         "When the last firmware update recorded for the microphone ended, in seconds since 1970 (UTC).",
         [](const TMicMetrics& m, QString&) { return m.lastUpdateEndSeconds; }},
    };
    QString text;
    // Families form the outer loop because the format wants all samples of a metric together,
    // below its HELP and TYPE lines.
    for (const TFamily& family : families) {
        const QString name = QLatin1String(family.name);
        QString samples;
        for (const TMicMetrics& m : mics) {
            QString extra;
            const std::optional<double> value = family.value(m, extra);
            if (!value)
                continue;
            // One arg call fills all places in a single pass, so a "%2" inside a serial number is
            // not taken for a place marker. A sample reads:
            // padmist_microphone_connected{serial="A1",product="5081",port="7"} 1.
            samples += QStringLiteral("%1{serial=\"%2\",product=\"%3\",port=\"%4\"%5} %6\n")
                           .arg(name, metricLabelValue(m.serial), metricLabelValue(m.product),
                                metricLabelValue(m.port), extra, number(*value));
        }
        // A family without samples is left out whole: a HELP line alone says nothing.
        if (samples.isEmpty())
            continue;
        text += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(name, helpText(QLatin1String(family.help)));
        text += samples;
    }
    // Written even without any microphone, so that a reader can tell a failed port listing from
    // one that found nothing.
    text += QStringLiteral("# HELP padmist_cli_metrics_success 1 when padmist-cli could list the serial ports.\n"
                           "# TYPE padmist_cli_metrics_success gauge\n"
                           "padmist_cli_metrics_success %1\n"
                           "# HELP padmist_cli_metrics_duration_seconds How long padmist-cli took to gather these "
                           "metrics.\n"
                           "# TYPE padmist_cli_metrics_duration_seconds gauge\n"
                           "padmist_cli_metrics_duration_seconds %2\n")
                .arg(success ? 1 : 0)
                .arg(number(durationSeconds));
    return text;
}

int metricsCommand(TMicFleet& fleet, const TCliArguments& args, const QString& portFailure,
                   const QElapsedTimer& started) {
    QTextStream err(stderr);
    if (!portFailure.isEmpty())
        err << "padmist-cli: cannot list the serial ports: " << portFailure << '\n';
    QString localFile;
    const THLVersionNumber local = newestLocalFirmware(localFile);
    const std::vector<THistoryRow> rows = TUpdateHistory().rows();

    std::vector<TMicMetrics> mics;
    std::map<QString, bool> seen; // serial numbers plugged in
    for (const auto& mic : fleet.microphones()) {
        const bool known = mic->state == TMicrophone::TState::Ok;
        TMicMetrics m;
        m.serial = known ? mic->manager().serialNumber() : QString();
        m.product = mic->productId;
        m.port = QString::number(mic->port);
        m.connected = true;
        m.state = TMicrophone::stateName(mic->state);
        if (known) {
            // A negative charge means no reading; the field stays unset and the series is left
            // out.
            if (mic->manager().battery() >= 0)
                m.batteryPercent = mic->manager().battery();
            m.charging = true;
            m.firmwareVersion = mic->manager().firmwareVersion();
        }
        m.updateAvailable = UpdatePlanner::updateAvailable(
            mic->state == TMicrophone::TState::NeedsUpdate, known,
            known ? mic->manager().currentFirmwareVersion() : THLVersionNumber(), localFile, local);
        // Without a serial number there is nothing to look up in the history, and an empty one
        // would match unrelated rows.
        if (!m.serial.isEmpty()) {
            seen[m.serial] = true;
            addLastUpdate(m, rows);
        }
        mics.push_back(m);
    }
    // Microphones that were updated here once and are not plugged in now: connected 0.
    for (const THistoryRow& row : rows) {
        // Looking up a new serial number yields false, and it is marked at once, so several rows
        // of one microphone give a single entry.
        if (row.serialNumber.isEmpty() || seen[row.serialNumber])
            continue;
        seen[row.serialNumber] = true;
        TMicMetrics m;
        m.serial = row.serialNumber;
        addLastUpdate(m, rows);
        // Still empty when, for instance, the microphone's only row is a running update, which
        // addLastUpdate passes over.
        if (m.product.isEmpty())
            m.product = productOf(row.product);
        mics.push_back(m);
    }

    const QString text =
        formatMetrics(mics, portFailure.isEmpty(), double(started.nsecsElapsed()) / 1e9);
    // Status 4 accompanies complete output; a failure to write the file returns 1 instead,
    // whatever the ports did.
    const int portStatus = portFailure.isEmpty() ? 0 : 4;
    if (args.output.isEmpty()) {
        QTextStream(stdout) << text;
        return portStatus;
    }
    // The textfile collector may read at any moment: the file is written beside the target and takes
    // its name only when complete. Readable by the exporter's user, as its own files are.
    // A link at that name (the service may run as root) is refused, not written through.
    TAtomicFile file(args.output);
    // The chain stops at the first step that fails. Permissions are set before the commit, so the
    // file has them by the time it takes its final name.
    if (!file.open() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther) ||
        !file.write(text.toUtf8()) || !file.commit()) {
        err << "padmist-cli: " << file.errorString() << '\n'; // it names the file
        file.cancel();
        return 1;
    }
    return portStatus;
}
