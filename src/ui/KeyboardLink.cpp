/*
 * Makes a link label a single Tab stop: makeKeyboardLink() sets the focus and link flags and
 * installs an event filter, which passes arriving focus on to the link and answers the activation
 * keys itself.
 */
#include "KeyboardLink.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QRegularExpression>

namespace {

class TKeyboardLink : public QObject {
public:
    // As the label's child, the filter is deleted with it and needs no other owner.
    explicit TKeyboardLink(QLabel* label) : QObject(label), label(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label)
            return false;
        if (event->type() == QEvent::FocusIn) {
            // The label's own stop moves straight on to its link, in the direction the focus came.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            QKeyEvent step(QEvent::KeyPress, reason == Qt::BacktabFocusReason ? Qt::Key_Backtab : Qt::Key_Tab,
                           Qt::NoModifier);
            // The key comes through this filter first; Tab and Backtab match none of the
            // activation keys below and so go on to the label.
            QApplication::sendEvent(label, &step);
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                 key->key() == Qt::Key_Space)) {
                emit label->linkActivated(href());
                return true; // not the dialog's default button
            }
        }
        return false;
    }

private:
    QString href() const {
        // Takes the text between the double quotes of the first href; without a match captured(1)
        // is an empty string.
        static const QRegularExpression anchor(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
        return anchor.match(label->text()).captured(1);
    }

    QLabel* label;
};

} // namespace

void makeKeyboardLink(QLabel* label) {
    label->setFocusPolicy(Qt::StrongFocus);
    label->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse);
    label->installEventFilter(new TKeyboardLink(label));
}
