#include "Translations.h"

#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace Translations {

namespace {

std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool load(const QLocale& locale, const QString& name, const QStringList& folders) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.get());
            installed().push_back(std::move(translator));
            return true;
        }
    }
    return false;
}

} // namespace

QStringList languages() {
    return {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
            QStringLiteral("nl"), QStringLiteral("it"), QStringLiteral("pl")};
}

QString installedFolder() {
    return QDir(getExecutableFolder()).filePath(QStringLiteral("translations"));
}

QString chooseLanguage(const QLocale& locale) {
    // The user's languages in their order of preference (LANGUAGE, then the locale's own): the first one
    // the program speaks wins, and English, the texts' own language, ends the search.
    QStringList wanted = locale.uiLanguages();
    wanted.append(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
    for (const QString& name : wanted) {
        const QString code = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (code == QLatin1String("en"))
            return {};
        if (languages().contains(code))
            return code;
    }
    return {};
}

bool install(const QLocale& locale) {
    remove();
    // Only the languages the program speaks: the toolkit's buttons alone in another language would leave
    // a window half translated.
    const QString language = chooseLanguage(locale);
    if (language.isEmpty())
        return false;
    const QLocale chosen(language);
    if (!load(chosen, QStringLiteral("padmist"), {installedFolder(), QStringLiteral(":/i18n")}))
        return false;
    load(chosen, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return true;
}

void remove() {
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

} // namespace Translations
