/*
 * Runs the dialog in which the microphone's name is typed and its remaining length is counted. Key
 * presses pass through eventFilter, which drops those with a character a name may not hold; text
 * arriving by other ways is cleaned by the validator. A change of the text then updates the
 * counter. The form listens to the device manager from construction until done or destruction, and
 * a removed microphone ends it with mrAbort.
 */
#include "ChangeNameFrm.h"

#include "DeviceAccess.h"
#include "ModalResult.h"
#include "Pictures.h"
#include "ResourceStrings.h"
#include "ui_ChangeNameFrm.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// Text that reaches the edit other than by a key press (an input method's commit, a paste, a drop) keeps
// the characters a name may hold and loses the others, as typing would have. The edit's length limit
// applies before this.
class TNameValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const QString kept = TChangeNameForm::allowedNameText(input);
        // Filtering only takes characters away, so equal sizes mean that nothing was dropped. With
        // a"bc and the cursor at 3, the part before the cursor shrinks to ab, so the cursor goes
        // to 2 and the text becomes abc.
        if (kept.size() != input.size()) {
            // The cursor stays after the characters before it that were kept.
            pos = int(TChangeNameForm::allowedNameText(input.left(pos)).size());
            input = kept;
        }
        // Repaired text is accepted, never refused, and so is an empty one.
        return Acceptable;
    }
};

} // namespace

TChangeNameForm::TChangeNameForm(QWidget* owner) : TBaseForm(owner), form(std::make_unique<Ui::TChangeNameForm>()) {
    form->setupUi(this);
    formCreated();
    form->iconImage->setPixmap(Pictures::pixmap(QStringLiteral("NAMEICON"), devicePixelRatio()));
    setFixedSize(size().expandedTo(minimumSizeHint()));
    form->changeLabel->setText(ResourceStrings::charactersRemainingInitial());
    form->nameEdit->setMaxLength(MaxNameLength);
    form->nameEdit->setValidator(new TNameValidator(form->nameEdit));
    form->nameEdit->installEventFilter(this);
    connect(form->nameEdit, &QLineEdit::textChanged, this, &TChangeNameForm::nameEditChange);
    connect(form->okBttn, &QPushButton::clicked, this, &TChangeNameForm::okBttnClick);
    connect(form->cancelBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Registration comes last, so a notification finds the controls and connections in place.
    FormCreate();
}

TChangeNameForm::~TChangeNameForm() { FormClose(); }

void TChangeNameForm::FormCreate() {
    deviceManager().addConnectionListener(this);
    registered = true;
}

void TChangeNameForm::FormClose() {
    // Both done and the destructor come here; the flag makes the second call do nothing and still
    // covers a form destroyed without done.
    if (registered) {
        registered = false;
        deviceManager().removeConnectionListener(this);
    }
}

void TChangeNameForm::done(int result) {
    FormClose();
    TBaseForm::done(result);
}

QString TChangeNameForm::deviceName() const { return SettingRules::trimmedName(form->nameEdit->text()); }

// A changed text makes the edit emit textChanged, so the counter follows a name set from code too.
void TChangeNameForm::setDeviceName(const QString& name) { form->nameEdit->setText(name); }

bool TChangeNameForm::isAllowedNameChar(QChar ch) {
    if (SettingRules::isAllowedNameChar(ch))
        return true;
    const char16_t c = ch.unicode();
    // Shortcuts such as Ctrl+C reach eventFilter as control characters in the key's text; without
    // these codes it would swallow them.
    return c == 8 || c == 3 || c == 22 || c == 18;
}

QString TChangeNameForm::allowedNameText(const QString& text) { return SettingRules::allowedNameText(text); }

QString TChangeNameForm::remainingText(int length) {
    return ResourceStrings::charactersRemaining(MaxNameLength - length);
}

// Counts the raw text, with the outer blanks that deviceName removes: 5 characters of 12 leave 7.
void TChangeNameForm::nameEditChange() { form->changeLabel->setText(remainingText(int(form->nameEdit->text().size()))); }

bool TChangeNameForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form->nameEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Keys the dialog or the edit handle as commands, not as characters.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return false;
        default:
            break;
        }
        // Arrow keys and bare modifiers have no text, so the loop finds nothing to refuse and they
        // go on to the edit.
        const QString text = key->text();
        for (QChar ch : text) {
            if (!isAllowedNameChar(ch))
                return true; // dropped
        }
        return false;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TChangeNameForm::okBttnClick() { done(mrOK); }

void TChangeNameForm::deviceConnected(bool) {}
void TChangeNameForm::deviceConnectedWithError() {}
void TChangeNameForm::deviceRemoved() { done(mrAbort); }
