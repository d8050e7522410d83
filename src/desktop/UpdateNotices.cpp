/*
 * Builds the notices about firmware updates and finds the translation for their texts. The three
 * builders only fill in a TNotice; sending it is left to the caller, through TDesktopNotifier.
 * Texts are translated while a notice is built, so installTranslation() has to run before the
 * first one where no translator is installed yet.
 */
#include "UpdateNotices.h"

#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace UpdateNotices {

namespace {

// A name of blanks alone counts as empty.
QString micName(const QString& name) {
    return name.trimmed().isEmpty() ? QCoreApplication::translate("Notifications", "the microphone")
                                    : name.trimmed();
}

} // namespace

TDesktopNotifier::TNotice updateAvailable(const QString& name, const QString& installed,
                                          const QString& offered, bool serverShowsActions) {
    TDesktopNotifier::TNotice notice;
    notice.summary = QCoreApplication::translate("Notifications", "A firmware update is available for %1")
                         .arg(micName(name));
    // The offered version fills %1 and the installed one %2, the reverse of the parameter order:
    // installed 1.2 and offered 1.3 give "Version 1.3 is ready to install; the microphone has
    // 1.2."
    notice.body =
        QCoreApplication::translate("Notifications", "Version %1 is ready to install; the microphone has %2.")
            .arg(offered, installed);
    if (serverShowsActions) {
        // Both entries carry the same label but different identifiers, so a handler has to accept
        // either one.
        notice.actions = {{defaultAction, QCoreApplication::translate("Notifications", "Update Now")},
                          {updateNowAction, QCoreApplication::translate("Notifications", "Update Now")}};
    } else {
        // Without buttons the text itself has to say where to update.
        notice.body += QLatin1Char(' ') +
                       QCoreApplication::translate("Notifications",
                                                   "Open Harlune Microphone Configuration to update it.");
    }
    notice.category = QStringLiteral("device");
    return notice;
}

TDesktopNotifier::TNotice updateFinished(const QString& name) {
    TDesktopNotifier::TNotice notice;
    notice.summary = QCoreApplication::translate("Notifications", "Update finished");
    notice.body =
        QCoreApplication::translate("Notifications", "The firmware of %1 was updated.").arg(micName(name));
    notice.category = QStringLiteral("transfer.complete");
    return notice;
}

TDesktopNotifier::TNotice updateFailed(const QString& name, const QString& message) {
    TDesktopNotifier::TNotice notice;
    notice.summary = QCoreApplication::translate("Notifications", "Update failed");
    notice.body = QCoreApplication::translate("Notifications", "The firmware of %1 was not updated.")
                      .arg(micName(name));
    // A blank message adds no empty line to the body.
    if (!message.trimmed().isEmpty())
        notice.body += QLatin1Char('\n') + message.trimmed();
    notice.category = QStringLiteral("transfer.error");
    notice.urgency = 2;
    return notice;
}

bool installTranslation() {
    // The user's languages in their order of preference; English, the texts' own, ends the search.
    const QLocale locale = QLocale::system();
    QStringList wanted = locale.uiLanguages();
    // The bare language code comes last, as a fallback when the list above gives no match.
    wanted.append(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
    const QString folder = QDir(getExecutableFolder()).filePath(QStringLiteral("translations"));
    for (const QString& name : wanted) {
        // Only the language part counts: "pt-BR" and "pt_BR" both become "pt" and look for
        // "padmist_pt".
        const QString code = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        // Languages after English are not tried: with "de", "en", "fr" and no German file, the
        // search ends here without French.
        if (code == QLatin1String("en"))
            return false;
        // Static because the application keeps only a pointer to it: a local one would be gone on
        // return, and the translation with it.
        static QTranslator translator;
        if (translator.load(QStringLiteral("padmist_") + code, folder)) {
            QCoreApplication::installTranslator(&translator);
            return true;
        }
    }
    return false;
}

} // namespace UpdateNotices
