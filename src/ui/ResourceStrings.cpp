/*
 * Looks up each text at the moment of the call and keeps nothing, so the result follows whichever
 * translator is installed then; before that, the English source comes back. Texts that mention a
 * port, a program, a count or a file fill in the value after the lookup, except crashMessage(),
 * which leaves its placeholder to the caller. Two functions choose by number:
 * failureMessageForTag() joins a sentence with the shared reconnect advice, and channelName() maps
 * an index to a label.
 */
#include "ResourceStrings.h"

#include <QCoreApplication>

namespace {
// The context name is part of the lookup key together with the English text. If it differs from
// the context in the translation files, the English text is returned untranslated.
QString tr(const char* text) { return QCoreApplication::translate("ResourceStrings", text); }
} // namespace

namespace ResourceStrings {

QString appTitle() { return tr("Harlune Microphone Configuration"); }
QString mainCaption() { return tr("Harlune Microphone Settings"); }

QString multipleMicsConnected() {
    return tr("Multiple microphones are connected to your computer and/or Ostra Tower that is connected to "
              "your computer.");
}
QString commsErrorWithMic() { return tr("There was an error communicating with the Harlune microphone."); }
QString portAccessRefused(const QString& devicePath) {
    return tr("No access to the port %1: install the program's package, whose device rule gives you the "
              "microphone's port, then unplug the microphone and plug it in again.")
        .arg(devicePath);
}
// Both values go into a single arg() call, which replaces %1 and %2 in one pass. With two chained
// calls, a "%2" inside the device path would itself be replaced by the program names.
QString portInUseBy(const QString& devicePath, const QString& programs) {
    return tr("The port %1 is in use by %2: close that program, then unplug the microphone and plug it in "
              "again.")
        .arg(devicePath, programs);
}
// Unlike the other texts for a port in use, this one asks the user only to wait: unplugging the
// microphone would interrupt the running update.
QString portInUpdate(const QString& devicePath, const QString& program) {
    return tr("The port %1 is in use (updating) by %2: wait until the update has finished; the microphone "
              "then comes back by itself.")
        .arg(devicePath, program);
}
QString portInUse(const QString& devicePath) {
    return tr("The port %1 is in use by another program: close it, then unplug the microphone and plug it in "
              "again.")
        .arg(devicePath);
}
QString checkingForUpdate() { return tr("Checking for update..."); }
// The percent sign is literal: no digit follows it, so it is not an arg() placeholder.
QString chargeSuffix() { return tr("% charge"); }

QString reconnectAdvice() {
    return tr("Disconnect the microphone and reconnect to try again. If the problem persists please contact "
              "Harlune Customer Care.");
}
QString setNameFailed() { return tr("The new name could not be saved to the microphone."); }
QString setTalkRangeFailed() { return tr("The TalkRange setting could not be saved to the microphone."); }
QString setChannelsFailed() { return tr("The channel settings could not be saved to the microphone."); }
QString restoreDefaultsFailed() { return tr("The microphone settings could not be restored to their defaults."); }
QString commsFailed() { return tr("Communications with the microphone could not be established."); }

// Tag 2, for example, gives the channel settings sentence, a space and the reconnect advice. A tag
// outside 0 to 3, negative ones included, gets the general communications sentence, so the result
// is never without a cause.
QString failureMessageForTag(int tag) {
    QString first;
    switch (tag) {
    case 0:
        first = setNameFailed();
        break;
    case 1:
        first = setTalkRangeFailed();
        break;
    case 2:
        first = setChannelsFailed();
        break;
    case 3:
        first = restoreDefaultsFailed();
        break;
    default:
        first = commsFailed();
        break;
    }
    return first + QLatin1Char(' ') + reconnectAdvice();
}

// The carriage returns and the indenting spaces belong to the lookup key. Changing them here
// without changing the translation files makes the question appear in English.
QString restoreDefaultsQuestion() {
    return tr("This will restore the following settings to their factory defaults:\r\r    Microphone Name\r    "
              "Channel Assignments\r    TalkRange\r\rAre you sure you want to proceed?");
}

QString charactersRemainingInitial() { return tr("12 characters remaining"); }
// The number is inserted after the choice of text: 1 gives "1 Character Remaining", while 0 and 12
// give "0 Characters Remaining" and "12 Characters Remaining".
QString charactersRemaining(int count) {
    // The singular belongs to a count of one only.
    return count == 1 ? tr("%1 Character Remaining").arg(count) : tr("%1 Characters Remaining").arg(count);
}

// Indexes 0 to 4 are channels A to E, and 5 and 6 are the legacy channels A and B. Another index
// gives an empty string, so a caller can tell that there is no such channel.
QString channelName(int index) {
    switch (index) {
    case 0:
        return tr("Channel A");
    case 1:
        return tr("Channel B");
    case 2:
        return tr("Channel C");
    case 3:
        return tr("Channel D");
    case 4:
        return tr("Channel E");
    case 5:
        return tr("Legacy Channel A");
    case 6:
        return tr("Legacy Channel B");
    default:
        return {};
    }
}
QString sameChannelError() {
    return tr("You cannot assign the same channel to both switch positions on your microphone.  Please assign a "
              "unique channel to each microphone channel switch position.");
}
QString legacyChannelQuestion() {
    return tr("A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra "
              "System. These channels are for use with other Harlune Systems.\r\rDo you want to continue?");
}
QString expansionChannelQuestion() {
    return tr("A channel you have selected (C, D or E) will not function without the optional Ostra Channel "
              "Expansion Module installed.\r\rDo you want to continue?");
}

QString versionPrefix() { return tr("Version:"); }
QString legalNotice() {
    return tr("Copyright \u00A9 Harlune. All rights reserved.\n"
              "This program is protected by copyright law and international treaties.");
}
QString onlineHelp() { return tr("Online Help"); }
QString demoBuildNotice() { return tr("Demonstration build: sample firmware"); }

QString errorCaption() { return tr("Error"); }
QString informationCaption() { return tr("Information"); }
QString confirmCaption() { return tr("Confirm"); }

QString crashTitle() { return tr("Harlune Microphone Configuration - Error"); }
// The %1 is still in the returned text; the caller has to put the report's path there with arg().
// crashSaveFailed() does this itself.
QString crashMessage() {
    return tr("An unexpected error occurred and the program cannot go on safely. A report was added to "
              "\"%1\". Nothing has been sent anywhere.");
}
QString crashShowDetails() { return tr("Show Details"); }
QString crashHideDetails() { return tr("Hide Details"); }
QString crashSave() { return tr("Save Report..."); }
QString crashRestart() { return tr("Restart"); }
QString crashClose() { return tr("Close"); }
QString crashSaveCaption() { return tr("Save Error Report"); }
QString crashSaveFailed(const QString& path) { return tr("The report could not be saved to \"%1\".").arg(path); }

} // namespace ResourceStrings
