#include "BaseForm.h"

#include "FontWarmUp.h"
#include "UtilsGui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TBaseForm::TBaseForm(QWidget* owner) : QDialog(owner) {
    TFontWarmUp::wait();
}

TBaseForm::TBaseForm(QWidget* owner, TWaitForFontsLater) : QDialog(owner) {}

void TBaseForm::formCreated() {
    applySystemFontToControls(this);
}

bool TBaseForm::isOutsideWorkArea(const QRect& form, const QRect& workArea) {
    const int left = form.left();
    const int top = form.top();
    return left >= workArea.left() + workArea.width() || left <= workArea.left() - form.width() ||
           top >= workArea.top() + workArea.height() || top <= workArea.top() - form.height();
}

QPoint TBaseForm::ensureOnScreenPosition(const QRect& form, const QList<QRect>& workAreas) {
    // A form that overlaps any monitor stays where the toolkit put it: moving a visible window to another
    // monitor would surprise the user. Only a form that is lost off every monitor is brought back, onto the
    // first monitor in screen order (the primary one).
    for (const QRect& area : workAreas) {
        if (!isOutsideWorkArea(form, area))
            return form.topLeft();
    }
    if (workAreas.isEmpty())
        return form.topLeft();
    const QRect& area = workAreas.first();
    return {area.left() + area.width() / 2 - form.width() / 2, area.top() + area.height() / 2 - form.height() / 2};
}

void TBaseForm::EnsureOnScreen() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    const QRect frame = frameGeometry();
    const QPoint target = ensureOnScreenPosition(frame, areas);
    if (target != frame.topLeft())
        move(target);
}

void TBaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // a restore from the task bar is not a show of the form
    FormShow();
    EnsureOnScreen();
    QCoreApplication::postEvent(this, new QEvent(FormShownEvent));
}

void TBaseForm::customEvent(QEvent* event) {
    if (event->type() == FormShownEvent) {
        if (FOnShown)
            FOnShown(this);
        return;
    }
    QDialog::customEvent(event);
}
