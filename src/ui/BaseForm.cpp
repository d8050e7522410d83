#include "BaseForm.h"

#include "FontWarmUp.h"
#include "UtilsGui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

TBaseForm::TBaseForm(QWidget* owner) : QDialog(owner) {
    TFontWarmUp::wait();
}

TBaseForm::TBaseForm(QWidget* owner, TWaitForFontsLater) : QDialog(owner) {}

void TBaseForm::formCreated() {
    setPalette(designedPalette());
    applySystemFontToControls(this);
    fitButtonTexts(this);
}

QPalette TBaseForm::designedPalette() {
    // The toolkit's own light palette, Fusion's, which a desktop without a theme of its own gives too:
    // the look the windows were designed in, whatever the desktop's scheme.
    static const QPalette look = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette palette = fusion ? fusion->standardPalette() : QPalette(QColor(0xef, 0xef, 0xef));
        // Every role set, so that none is taken from the desktop's palette (links, tool tips, ...).
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = static_cast<QPalette::ColorGroup>(group);
                const auto r = static_cast<QPalette::ColorRole>(role);
                palette.setBrush(g, r, palette.brush(g, r));
            }
        return palette;
    }();
    return look;
}

int TBaseForm::neededButtonWidth(const QPushButton* button) {
    QString shown = button->text();
    shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int width = button->fontMetrics().horizontalAdvance(shown) +
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    return width;
}

void TBaseForm::fitButtonTexts(QWidget* form) {
    // Buttons placed by hand, not by a layout, keep the design's sizes while their texts fit. A longer
    // text (a translation, a larger font) widens its button; the buttons of its row move left to make
    // room, as the rows end at the window's right edge.
    QMap<std::pair<QWidget*, int>, QList<QPushButton*>> rows;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        QWidget* parent = button->parentWidget();
        if (parent && !parent->layout() && !button->text().isEmpty())
            rows[{parent, button->y()}].append(button);
    }
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QList<QPushButton*>& row = it.value();
        std::sort(row.begin(), row.end(), [](QPushButton* a, QPushButton* b) { return a->x() > b->x(); });
        const QRect leftmost = row.last()->geometry();
        int shift = 0;
        for (QPushButton* button : row) {
            const int extra = std::max(0, neededButtonWidth(button) - button->width());
            shift += extra;
            if (shift > 0)
                button->setGeometry(button->x() - shift, button->y(), button->width() + extra,
                                    button->height());
        }
        if (shift == 0)
            continue;
        // What the row's buttons now reach on their left (the update dialog's progress bar) gets
        // narrower, keeping its gap to them.
        for (QWidget* other : it.key().first->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect at = other->geometry();
            if (other->isWindow() || qobject_cast<QPushButton*>(other) || at.right() >= leftmost.left() ||
                at.right() < leftmost.left() - shift || at.bottom() < leftmost.top() ||
                at.top() > leftmost.bottom())
                continue;
            other->resize(std::max(0, at.width() - shift), at.height());
        }
    }
}

int TBaseForm::designedPixelSize(int pixels) {
    // The design's texts are 9 pt (12 pixels); its larger ones grow with a larger desktop font, so that a
    // title stays larger than the text under it.
    const QFont font = QApplication::font();
    const double scale = font.pointSizeF() > 0 ? font.pointSizeF() / 9.0 : font.pixelSize() / 12.0;
    return scale > 1.0 ? int(std::lround(pixels * scale)) : pixels;
}

void TBaseForm::fitButtonsInLayouts(QWidget* form) {
    // A least width the design gave a button in a layout holds it to that width once the window is no
    // wider than it must be; a longer text raises it.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        QWidget* parent = button->parentWidget();
        if (parent && parent->layout() && button->minimumWidth() > 0 && !button->text().isEmpty()) {
            const int needed = neededButtonWidth(button);
            if (needed > button->minimumWidth())
                button->setMinimumWidth(needed);
        }
    }
}

int TBaseForm::fitPlacedLabels(QWidget* form) {
    if (form->layout())
        return 0;
    QList<QLabel*> labels;
    for (QLabel* label : form->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->text().isEmpty() && label->isVisibleTo(form))
            labels.append(label);
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    int grown = 0;
    for (QLabel* label : labels) {
        const int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        const int lacking = needed - label->height();
        if (lacking <= 0)
            continue;
        // What lies below the label moves down; a panel behind it (a frame it ends within) grows.
        const int bottom = label->geometry().bottom();
        for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == label || other->isWindow())
                continue;
            const QRect at = other->geometry();
            if (at.top() > bottom)
                other->move(at.x(), at.y() + lacking);
            else if (at.bottom() >= bottom && qobject_cast<QFrame*>(other) && !qobject_cast<QLabel*>(other))
                other->resize(at.width(), at.height() + lacking);
        }
        label->resize(label->width(), needed);
        grown += lacking;
    }
    return grown;
}

QSize TBaseForm::fittedSize(QWidget* form) {
    QLayout* layout = form->layout();
    if (!layout)
        return form->size();
    // A layout's sizes are cached until its pending request is handled; a page just added to a stack
    // would not count yet.
    layout->activate();
    QSize size = form->size().expandedTo(layout->totalMinimumSize());
    // With wrapped texts, their height at the width: below it the layout squeezes what cannot shrink
    // (a picture) under its neighbours.
    if (layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalMinimumHeightForWidth(size.width())));
    // The layout's own height for a width is an estimate that spreads the width by its items' preferred
    // sizes, and a wrapped text given its height squeezes the rows beside it below theirs: laid out at
    // the size, the form grows by what its labels still lack. A hidden form lays out its inner layouts
    // only once shown.
    int lastLacking = std::numeric_limits<int>::max();
    for (int round = 0; form->isVisible() && round < 8; ++round) {
        layout->setGeometry(QRect(QPoint(0, 0), size));
        int lacking = 0;
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (label->window() != form || !label->isVisibleTo(form) || label->text().isEmpty())
                continue;
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
            if (needed <= label->maximumHeight())
                lacking = std::max(lacking, needed - label->height());
        }
        if (lacking <= 0 || lacking >= lastLacking)
            break; // all fit, or more room does not reach them
        lastLacking = lacking;
        size.rheight() += lacking;
    }
    return size;
}

void TBaseForm::growToFit() {
    fitButtonTexts(this);
    fitButtonsInLayouts(this);
    const bool fixed = minimumSize() == maximumSize();
    QSize needed = fittedSize(this);
    needed.rheight() += fitPlacedLabels(this);
    if (needed == size())
        return;
    if (fixed) {
        setFixedSize(needed);
    } else {
        // The user may make a resizable form larger, not smaller than its texts need.
        if (layout())
            setMinimumSize(minimumSize().expandedTo(layout()->totalMinimumSize()));
        resize(needed);
    }
}

bool TBaseForm::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A text, font or page that needs more room asks for a new layout; it is handled by now.
    if (event->type() == QEvent::LayoutRequest)
        growToFit();
    return handled;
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
    growToFit();
    EnsureOnScreen();
    QCoreApplication::postEvent(this, new QEvent(FormShownEvent));
}

void TBaseForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The frame the toolkit draws itself (Wayland, where the compositor draws none) has a maximise button
    // on every window, whatever its flags say; a window of fixed size stays as it is. Undone after the
    // platform's own handling of the change has finished.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) &&
        minimumSize() == maximumSize())
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); }, Qt::QueuedConnection);
}

void TBaseForm::customEvent(QEvent* event) {
    if (event->type() == FormShownEvent) {
        if (FOnShown)
            FOnShown(this);
        return;
    }
    QDialog::customEvent(event);
}
