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

QString installedFolder() { return QDir(getExecutableFolder()).filePath(QStringLiteral("translations")); }

bool install(const QLocale& locale) {
    remove();
    // Only the languages the program speaks: the toolkit's buttons alone in another language would leave
    // a window half translated.
    if (!languages().contains(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1)))
        return false;
    if (!load(locale, QStringLiteral("padmist"), {installedFolder(), QStringLiteral(":/i18n")}))
        return false;
    load(locale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return true;
}

void remove() {
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

} // namespace Translations
