#pragma once
// `padmist-cli metrics`: the microphones in Prometheus text exposition format, for node_exporter's
// textfile collector (`--output`) or any scraper that runs the command.

#include <QString>

#include <optional>
#include <vector>

class QElapsedTimer;
class TMicFleet;
struct TCliArguments;
struct THistoryRow;

// What one microphone contributes; a value left empty is not known and its series is left out.
struct TMicMetrics {
    // Labels. serial is empty for a microphone that did not answer; port is empty for a microphone
    // known from the update history only, which is not plugged in.
    QString serial;
    QString product; // USB product id, "5081"
    QString port;    // "7" of COM7
    bool connected = false;
    QString state; // TMicrophone::stateName; empty when not plugged in
    std::optional<int> batteryPercent;
    std::optional<bool> charging;
    QString firmwareVersion;
    std::optional<bool> updateAvailable;
    // The newest finished row of the update history for this serial number.
    QString lastUpdateResult; // "succeeded", "failed", "interrupted"; empty: none
    std::optional<double> lastUpdateEndSeconds; // Unix time the update ended
};

// The exposition text: one family per metric, HELP and TYPE first, label values escaped; the command's
// own success (0 or 1) and duration last. Ends with a line end.
QString formatMetrics(const std::vector<TMicMetrics>& mics, bool success, double durationSeconds);

// A label value as the exposition format writes it between double quotes.
QString metricLabelValue(const QString& text);

// Fills the last update of m from rows (newest first, as TUpdateHistory::rows gives them); a row
// still running is passed over.
void addLastUpdate(TMicMetrics& m, const std::vector<THistoryRow>& rows);

// Gathers the metrics of every microphone plugged in and of those the history knows, and prints them
// or replaces args.output in one step. portFailure: why the ports could not be listed (success 0).
int metricsCommand(TMicFleet& fleet, const TCliArguments& args, const QString& portFailure,
                   const QElapsedTimer& started);
