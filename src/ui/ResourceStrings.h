#pragma once
// Every text the program's code shows to the user, in one place and marked for translation. Fixed
// labels of the windows live in their .ui forms (also translatable); these are the texts chosen at
// run time.

#include <QString>

namespace ResourceStrings {

QString appTitle();
QString mainCaption();

// Main window pages.
QString multipleMicsConnected();
QString commsErrorWithMic();
// The error page's line on why the microphone's port did not open, and what helps.
QString portAccessRefused(const QString& devicePath);
QString portInUseBy(const QString& devicePath, const QString& programs);
QString portInUse(const QString& devicePath);
// Another program of ours is updating the microphone on that port.
QString portInUpdate(const QString& devicePath, const QString& program);
QString checkingForUpdate();
QString chargeSuffix();

// Setting failures: one sentence, then the reconnect advice.
QString reconnectAdvice();
QString setNameFailed();
QString setTalkRangeFailed();
QString setChannelsFailed();
QString restoreDefaultsFailed();
QString commsFailed();
// The full failure message for an operation's command tag.
QString failureMessageForTag(int tag);

QString restoreDefaultsQuestion();

// Name dialog.
QString charactersRemainingInitial();
QString charactersRemaining(int count);

// Channels dialog.
QString channelName(int index);
QString sameChannelError();
QString legacyChannelQuestion();
QString expansionChannelQuestion();

// About and diagnostics.
QString versionPrefix();
QString legalNotice();
QString onlineHelp();
// The About window's line in a build that ships the project's sample files instead of firmware.
QString demoBuildNotice();

// Message box captions.
QString errorCaption();
QString informationCaption();
QString confirmCaption();

// Crash report dialog.
QString crashTitle();
QString crashMessage();
QString crashShowDetails();
QString crashHideDetails();
QString crashSave();
QString crashRestart();
QString crashClose();
QString crashSaveCaption();
QString crashSaveFailed(const QString& path);

} // namespace ResourceStrings
