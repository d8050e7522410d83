#pragma once
// What the microphone accepts as its settings, for every program that changes them: the window's
// dialogs and the command line refuse the same things.

#include <QString>

namespace SettingRules {

// The name shown on the tower's display.
constexpr int maxNameLength = 12;
// Printable ASCII (32 to 126) except the double quote.
bool isAllowedNameChar(QChar ch);
// text with every character that is not allowed removed.
QString allowedNameText(const QString& text);
// text without leading and trailing blanks and control characters.
QString trimmedName(const QString& text);
// Empty when the name may be sent as it stands; otherwise the rule it breaks, for the user. An empty
// name breaks one.
QString nameProblem(const QString& name);

// Channels 0 to 6: A to E, then the legacy channels A and B.
constexpr int channelCount = 7;
// C, D and E work only with the tower's channel expansion module.
constexpr int firstExpansionChannel = 2;
// Legacy A and B do not work with the Ostra system.
constexpr int firstLegacyChannel = 5;
inline bool isExpansionChannel(int channel) { return channel >= firstExpansionChannel && channel < firstLegacyChannel; }
inline bool isLegacyChannel(int channel) { return channel >= firstLegacyChannel && channel < channelCount; }
// "A" to "E", "Legacy A", "Legacy B"; empty outside 0 to 6.
QString channelLetter(int channel);
// "A" to "E" (any case), "LA"/"LB" or "Legacy A"/"Legacy B", or a number 0 to 6; -1 for anything else.
int parseChannel(const QString& text);

// TalkRange: 1 (talk longer) to 5 (talk from farther away).
constexpr int minTalkRange = 1;
constexpr int maxTalkRange = 5;

} // namespace SettingRules
