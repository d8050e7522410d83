#pragma once
// The About window: version, legal notice, online help and the way to the diagnostic options. At most
// one exists; it has no owner, so the main window stays usable while it is open.

#include "BaseForm.h"

#include <QString>
#include <memory>

namespace Ui {
class TAboutForm;
}

class TAboutForm : public TBaseForm {
    Q_OBJECT
public:
    // Creates the About window when there is none, then brings it to the front.
    static void Show();
    // The open About window, or nullptr.
    static TAboutForm* current();

    // The online-help address: a setting of its own, opened in the user's default browser.
    static QString onlineHelpURL();
    static void setOnlineHelpURL(const QString& url);

    // A demonstration build ships the project's sample files beside the program instead of the vendor's
    // firmware; its About window says so. Set by the build (PADMIST_DEMO_BUILD); tests may change it.
    static bool isDemoBuild();
    static void setDemoBuild(bool demo);

    ~TAboutForm() override;

    Ui::TAboutForm& ui() { return *form; }

    void helpLinkLabelLinkClick();
    void diagnosticsLinkLabelLinkClick();
    // "Update History...": the update history, modal over this window.
    void historyButtonClick();

    // Escape closes (and so destroys) the window rather than only hiding it.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TAboutForm();
    void FormCreate();
    void FormClose();

    std::unique_ptr<Ui::TAboutForm> form;
};
