#pragma once
// Whether the connection to the internet costs by the byte, as NetworkManager judges it (its Metered
// property on the system bus). Without NetworkManager nothing is known, and nothing counts as metered.

#include <QDBusConnection>
#include <QString>

namespace NetworkCost {

// NetworkManager's NMMetered values.
enum class TMetered : uint { Unknown = 0, Yes = 1, No = 2, GuessYes = 3, GuessNo = 4 };

struct TAnswer {
    TMetered metered = TMetered::Unknown;
    // Why nothing is known: no NetworkManager on the bus, or its answer; empty when it answered.
    QString problem;
    bool isMetered() const { return metered == TMetered::Yes || metered == TMetered::GuessYes; }
};

// Asks NetworkManager on bus (the system bus unless a test gives its own); waits at most timeoutMs.
TAnswer ask(const QDBusConnection& bus = QDBusConnection::systemBus(), int timeoutMs = 2000);

} // namespace NetworkCost
