/*
 * Shows a single About window that owns itself: Show() creates it or raises the existing one, and
 * closing it deletes it. The file-level pointer is what keeps it single, while the help address
 * and the demo flag are kept outside the window and so outlast it. The constructor wires the links
 * and the button to handlers that open the help page, the update history or the diagnostic
 * options, the last of which saves the options when confirmed.
 */
#include "AboutFrm.h"

#include "DiagnosticOptionsFrm.h"
#include "KeyboardLink.h"
#include "ModalResult.h"
#include "Options.h"
#include "Pictures.h"
#include "ResourceStrings.h"
#include "ShellOpen.h"
#include "UpdateHistoryFrm.h"
#include "Utils.h"
#include "UtilsGui.h"
#include "ui_AboutFrm.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
// The program-wide reference; QPointer empties itself when the window is destroyed.
QPointer<TAboutForm> aboutForm;

QString& helpAddress() {
    static QString address = QStringLiteral("https://www.harlune.com/support/padmist/");
    return address;
}

#ifdef PADMIST_DEMO_BUILD
bool demoBuild = true;
#else
bool demoBuild = false;
#endif
} // namespace

QString TAboutForm::onlineHelpURL() { return helpAddress(); }
void TAboutForm::setOnlineHelpURL(const QString& url) { helpAddress() = url; }

bool TAboutForm::isDemoBuild() { return demoBuild; }
void TAboutForm::setDemoBuild(bool demo) { demoBuild = demo; }

TAboutForm* TAboutForm::current() { return aboutForm.data(); }

void TAboutForm::Show() {
    if (!aboutForm) {
        aboutForm = new TAboutForm(); // deletes itself on close
        aboutForm->show();
    }
    aboutForm->raise();
    aboutForm->activateWindow();
}

TAboutForm::TAboutForm() : TBaseForm(nullptr), form(std::make_unique<Ui::TAboutForm>()) {
    form->setupUi(this);
    // Runs before the colours and fonts below, because it sets the designed palette and the system
    // font on the whole form and would overwrite the white background.
    formCreated();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(Pictures::appIcon());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont titleFont = form->titleLabel->font();
    // At a 9 pt desktop font the title stays at 17 pixels; at 12 pt the scale is 12 / 9, so 17
    // becomes 23.
    titleFont.setPixelSize(designedPixelSize(17));
    form->titleLabel->setFont(titleFont);
    form->productImage->setPixmap(Pictures::pixmap(QStringLiteral("ABOUT"), devicePixelRatio()));
    connect(form->helpLinkLabel, &QLabel::linkActivated, this, &TAboutForm::helpLinkLabelLinkClick);
    connect(form->diagnosticsLinkLabel, &QLabel::linkActivated, this, &TAboutForm::diagnosticsLinkLabelLinkClick);
    connect(form->historyButton, &QPushButton::clicked, this, &TAboutForm::historyButtonClick);
    makeKeyboardLink(form->helpLinkLabel);
    makeKeyboardLink(form->diagnosticsLinkLabel);
    // A focused button answers Enter as well as Space.
    form->historyButton->setAutoDefault(true);
    // The texts must be in place before the size is fixed, as the minimum size hint depends on
    // them.
    FormCreate();
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::FormCreate() {
    form->versionLabel->setText(ResourceStrings::versionPrefix() + QLatin1Char(' ') + getAppVersion());
    form->copyrightLabel->setText(ResourceStrings::legalNotice());
    // The flag is read only here, so setDemoBuild affects windows created afterwards, not one
    // already open.
    form->demoBuildLabel->setText(demoBuild ? ResourceStrings::demoBuildNotice() : QString());
    form->demoBuildLabel->setVisible(demoBuild);
    // The address inside the link is not used: the click opens the setting's address.
    form->helpLinkLabel->setText(QStringLiteral("<a href=\"help\">") + ResourceStrings::onlineHelp().toHtmlEscaped() +
                                 QStringLiteral("</a>"));
}

void TAboutForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// Deletion on close is deferred to the event loop, so the QPointer would still hold the closing
// window for a while. Clearing it here lets a Show() in between create a new window instead of
// raising the dying one.
void TAboutForm::FormClose() { aboutForm = nullptr; }

// The address is looked up at the click, so a change made while the window is open takes effect.
void TAboutForm::helpLinkLabelLinkClick() { ShellOpen::open(QUrl(onlineHelpURL())); }

void TAboutForm::historyButtonClick() {
    TUpdateHistoryForm dialog(this);
    dialog.exec();
}

void TAboutForm::diagnosticsLinkLabelLinkClick() {
    TDiagnosticOptionsForm dialog(this);
    // Any result other than OK leaves the options file unwritten.
    if (dialog.exec() != mrOK)
        return;
    // The options object exists only while the main window does; without it there is nothing to
    // save.
    if (TOptions* opts = options()) {
        try {
            opts->save();
        } catch (const std::exception& e) {
            // The chosen states are in force all the same; a settings file that cannot be written is no
            // reason to end the program.
            showError(QString::fromLocal8Bit(e.what()));
        }
    }
}
