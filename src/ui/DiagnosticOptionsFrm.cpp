/*
 * Shows the registered log types as a check list next to the switch of the background check, and
 * applies both only on OK. FormShow fills the list and rowTypes side by side, so a row number is
 * valid in both, and okBttnClick relies on that to store the checks. The background state read by
 * showBackgroundState decides whether OK has a change to make. The file choice and the message
 * boxes go through replaceable functions that the constructor sets.
 */
#include "DiagnosticOptionsFrm.h"

#include "ModalResult.h"
#include "Pictures.h"
#include "ShellOpen.h"
#include "SupportBundle.h"
#include "Utils.h"
#include "UtilsGui.h"
#include "ui_DiagnosticOptionsFrm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>

TDiagnosticOptionsForm::TDiagnosticOptionsForm(QWidget* owner)
    : TBaseForm(owner), form(std::make_unique<Ui::TDiagnosticOptionsForm>()) {
    form->setupUi(this);
    formCreated();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    form->viewLogBttn->setIcon(Pictures::icon(QStringLiteral("VIEWLOGICON")));
    form->viewLogBttn->setText(QString());
    connect(form->okBttn, &QPushButton::clicked, this, &TDiagnosticOptionsForm::okBttnClick);
    connect(form->cancelBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(form->checkAllBttn, &QPushButton::clicked, this, &TDiagnosticOptionsForm::checkAllBttnClick);
    connect(form->viewLogBttn, &QToolButton::clicked, this, &TDiagnosticOptionsForm::viewLogBttnClick);
    connect(form->saveBundleBttn, &QPushButton::clicked, this, &TDiagnosticOptionsForm::saveBundleBttnClick);
    chooseBundleFile = [this](const QString& suggested) {
        QFileDialog dialog(this, tr("Save Support Bundle"), suggested, tr("Zip Archive (*.zip)"));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    errorBox = showError;
    infoBox = showInfo;
    // Kept because showBackgroundState replaces the tooltip with the problem text when the check
    // is not installed and needs the original to put back.
    backgroundCheckDescription = form->backgroundCheckBox->toolTip();
    form->backgroundNoteLabel->hide();
}

TDiagnosticOptionsForm::~TDiagnosticOptionsForm() = default;

namespace {
// The log types' descriptions, registered in English by the layers below (the log file and
// options.ini keep them so); the list shows them translated.
[[maybe_unused]] const char* const logTypeDescriptions[] = {
    QT_TRANSLATE_NOOP("LogTypes", "General"),
    QT_TRANSLATE_NOOP("LogTypes", "Firmware Update"),
    QT_TRANSLATE_NOOP("LogTypes", "Firmware Update HTTP Session"),
    QT_TRANSLATE_NOOP("LogTypes", "USB Serial Device Connected"),
    QT_TRANSLATE_NOOP("LogTypes", "USB Serial Device Removed"),
    QT_TRANSLATE_NOOP("LogTypes", "USB Device Manager"),
    QT_TRANSLATE_NOOP("LogTypes", "Serial Communications"),
};
} // namespace

void TDiagnosticOptionsForm::FormShow() {
    form->pathLabel->setPlainText(QDir::toNativeSeparators(logFileName()));
    showBackgroundState();
    form->diagList->clear();
    // Cleared together with the list: on a second showing, leftover entries would shift the
    // pairing of rows and types.
    rowTypes.clear();
    TLogger::TRegisteredLogTypeList& registry = TLogger::registeredLogTypes();
    QStringList keys = registry.keys();
    // Ordinal order: code unit by code unit, case-sensitive.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    for (const QString& key : keys) {
        TLogger::TRegisteredLogType* type = registry.find(key);
        const QString description = registry.description(key);
        // A skipped type gets neither a row nor an entry in rowTypes, so the two stay in step.
        if (!type || description.trimmed().isEmpty())
            continue;
        // Passing the list as parent appends the item and hands its ownership to the list. The
        // description is the translation key, and the English text is shown when no translation
        // exists.
        auto* item = new QListWidgetItem(
            QCoreApplication::translate("LogTypes", description.toUtf8().constData()), form->diagList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(type->enabled.load() ? Qt::Checked : Qt::Unchecked);
        rowTypes.push_back(type);
    }
}

void TDiagnosticOptionsForm::showBackgroundState() {
    backgroundState = backgroundCheck.state();
    // In any other state the switch is disabled and unchecked, and okBttnClick then leaves the
    // background check alone.
    const bool known = backgroundState == TBackgroundCheck::TState::Enabled ||
                       backgroundState == TBackgroundCheck::TState::Disabled;
    form->backgroundCheckBox->setEnabled(known);
    form->backgroundCheckBox->setChecked(backgroundState == TBackgroundCheck::TState::Enabled);
    // Not installed (a build run from its tree) is said on the switch itself; systemctl missing or
    // failing under it, where it is read without pointing at it.
    const bool notInstalled = backgroundState == TBackgroundCheck::TState::NotInstalled;
    form->backgroundCheckBox->setToolTip(notInstalled ? backgroundCheck.problem()
                                                      : backgroundCheckDescription);
    form->backgroundNoteLabel->setText(known || notInstalled ? QString() : backgroundCheck.problem());
    form->backgroundNoteLabel->setVisible(!known && !notInstalled);
}

void TDiagnosticOptionsForm::okBttnClick() {
    // The log types are stored first, so they stay applied even when switching the background
    // check fails below and the dialog remains open.
    for (int row = 0; row < form->diagList->count(); ++row)
        rowTypes.at(size_t(row))->enabled.store(form->diagList->item(row)->checkState() == Qt::Checked);
    const bool wanted = form->backgroundCheckBox->isChecked();
    // Acts only on a real difference: with the state Disabled and the box checked, true differs
    // from false and setEnabled(true) runs; with the state Enabled nothing is called.
    if (form->backgroundCheckBox->isEnabled() &&
        wanted != (backgroundState == TBackgroundCheck::TState::Enabled)) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool changed = backgroundCheck.setEnabled(wanted);
        // Restored before the error box opens, so that the box does not show the wait cursor.
        QGuiApplication::restoreOverrideCursor();
        if (!changed) {
            // The dialog stays, showing what systemctl left behind.
            errorBox(backgroundCheck.problem());
            // Reads the state afresh, so the next OK compares with what is in force now and not
            // with the state at opening.
            showBackgroundState();
            return;
        }
    }
    done(mrOK);
}

void TDiagnosticOptionsForm::checkAllBttnClick() {
    // Only sets the marks in the list; the logger's types change when OK stores them.
    for (int row = 0; row < form->diagList->count(); ++row)
        form->diagList->item(row)->setCheckState(Qt::Checked);
}

void TDiagnosticOptionsForm::viewLogBttnClick() {
    // The label shows the path with native separators, which are turned back before the URL is
    // built.
    const QString path = form->pathLabel->toPlainText().trimmed();
    if (!path.isEmpty())
        ShellOpen::open(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
}

void TDiagnosticOptionsForm::saveBundleBttnClick() {
    QString folder = getDesktopPath();
    // Without a desktop folder the home folder is proposed. The slash is needed because the file
    // name is appended directly.
    if (folder.isEmpty())
        folder = QDir::homePath() + QLatin1Char('/');
    const QString suggested = folder + QStringLiteral("padmist-support-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                              QStringLiteral(".zip");
    QString path = chooseBundleFile(suggested);
    if (path.isEmpty())
        return;
    // The chooser can be replaced and need not add a suffix: "trace" becomes "trace.zip", while
    // "trace.txt" keeps its name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zip");
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = TSupportBundle::write(path, error);
    // The cursor is restored on success and failure alike, before either message box opens.
    QGuiApplication::restoreOverrideCursor();
    if (written)
        infoBox(tr("The support bundle was saved to\n%1").arg(QDir::toNativeSeparators(path)));
    else
        errorBox(tr("The support bundle could not be saved to\n%1\n\n%2")
                     .arg(QDir::toNativeSeparators(path), error));
}
