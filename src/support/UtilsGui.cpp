#include "UtilsGui.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QWidget>

void applySystemFont(QFont& font, bool keepHeight) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (system.family().isEmpty())
        return;
    if (!keepHeight) {
        if (system.pixelSize() > 0)
            font.setPixelSize(system.pixelSize());
        else
            font.setPointSizeF(system.pointSizeF());
    }
    // A font of the system's face already, as controls inherit it from the application font, stays as it
    // is: the same values set explicitly would make it another font for the toolkit to resolve, shape
    // and draw anew.
    if (font.family() == system.family() && font.styleHint() == system.styleHint())
        return;
    font.setFamilies(system.families().isEmpty() ? QStringList{system.family()} : system.families());
    // The face actually resolved decides the pitch, as the system reports it for its own font.
    font.setFixedPitch(QFontInfo(system).fixedPitch());
    font.setStyleHint(system.styleHint());
}

void applySystemFontToControls(QWidget* control) {
    if (!control)
        return;
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        applySystemFontToControls(child);
    QFont font = control->font();
    applySystemFont(font, true);
    control->setFont(font);
}

QString localizedMessage(const QString& text) {
    // Messages are kept in English for the log and the update history, and looked up when shown.
    const QByteArray source = text.toUtf8();
    return QCoreApplication::translate("Messages", source.constData());
}

QString displayText(const QString& text) {
    QString shown = localizedMessage(text);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i) == u'\r' && (i + 1 == shown.size() || shown.at(i + 1) != u'\n'))
            shown[i] = u'\n';
    }
    return shown;
}

namespace {

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption, const QString& message,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton byDefault) {
    // No parent: the toolkit centres the box on the screen. Plain text, so a message that carries
    // text from outside (a server's reply, a file name) is never read as markup.
    QMessageBox box(icon, caption, displayText(message), buttons);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(byDefault);
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void showError(const QString& message) {
    showBox(QMessageBox::Critical, localizedMessage(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Error"))),
            message, QMessageBox::Ok, QMessageBox::Ok);
}

void showInfo(const QString& message) {
    showBox(QMessageBox::Information,
            localizedMessage(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Information"))), message,
            QMessageBox::Ok, QMessageBox::Ok);
}

bool askYesNo(const QString& message) {
    return showBox(QMessageBox::Question,
                   localizedMessage(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Confirm"))), message,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}
