#pragma once
// Drives the modal windows a test opens: each step waits until a window of its kind is the active
// modal widget and then acts on it. Steps run in order from a short timer, and each action runs from
// the event loop, so the code under test blocks in exec() as it does for the user. A modal window that
// no step takes is closed after a while and listed in `unexpected`: the test then fails on what it
// finds instead of waiting in that window's exec() for ever.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class ModalDriver {
public:
    ModalDriver() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    // Acts on the next modal widget of type T.
    template <typename T>
    void on(std::function<void(T&)> act) {
        steps.push_back({[](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                         [act](QWidget* w) { act(*qobject_cast<T*>(w)); }});
    }

    // Answers the next message box with `button` and records its text.
    void answer(QMessageBox::StandardButton button) {
        steps.push_back({[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                         [this, button](QWidget* w) {
                             auto* box = qobject_cast<QMessageBox*>(w);
                             messages.append(box->text());
                             if (QAbstractButton* b = box->button(button))
                                 b->click();
                             else
                                 box->reject();
                         }});
    }

    bool done() const { return steps.empty(); }
    QStringList messages;
    // Modal windows closed because no step took them: a message box's text, else the class name.
    QStringList unexpected;
    int unattendedLimitMs = 30000;

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal == last)
            return; // already acted on; wait for the next window
        last = nullptr;
        if (steps.empty() || !steps.front().matches(modal)) {
            closeIfUnattended(modal);
            return;
        }
        auto act = steps.front().act;
        steps.pop_front();
        last = modal;
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, modal, [act, target] {
            if (target)
                act(target);
        });
    }

    void closeIfUnattended(QWidget* modal) {
        if (modal != waiting) {
            waiting = modal;
            waitingSince.start();
            return;
        }
        if (waitingSince.elapsed() < unattendedLimitMs)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        unexpected.append(box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        waiting = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer timer;
    std::deque<Step> steps;
    QPointer<QWidget> last;
    QPointer<QWidget> waiting; // the modal window no step has taken yet
    QElapsedTimer waitingSince;
};
