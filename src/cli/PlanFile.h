#pragma once
// A plan for a whole school: the wanted name, channels and TalkRange of each microphone by serial
// number, with a [default] section for what every microphone shares.
//
//   [default]
//   channels = A,B
//   talk-range = 3
//
//   [HL50810001]
//   name = Room 12
//
// Lines starting with "#" or ";" are comments. A plan is read whole or refused whole.

#include <QString>

#include <optional>
#include <vector>

struct TPlanSettings {
    std::optional<QString> name;
    std::optional<int> channel1;
    std::optional<int> channel2;
    std::optional<int> talkRange;
    // The line of the channels key, for the refusal of a channel that needs confirming.
    int channelsLine = 0;

    bool isEmpty() const { return !name && !channel1 && !talkRange; }
    // These settings with every value of over that is set put over them.
    TPlanSettings overlaidWith(const TPlanSettings& over) const;
};

struct TPlan {
    QString fileName;
    TPlanSettings defaults;
    struct TSection {
        QString serialNumber;
        int line = 0;
        TPlanSettings settings;
    };
    std::vector<TSection> sections; // in the file's order

    // What the plan wants of the microphone with that serial number (the defaults when it has no
    // section of its own).
    TPlanSettings wantedFor(const QString& serialNumber) const;
};

// Empty when the file was read; otherwise "<file>:<line>: <problem>" (or "<file>: <problem>").
// allowConfirmed: channels C to E and the legacy ones are accepted (the user gave --yes).
QString readPlanFile(const QString& path, bool allowConfirmed, TPlan& plan);
// The same for text already read (tests).
QString parsePlan(const QString& fileName, const QByteArray& content, bool allowConfirmed, TPlan& plan);
