/*
 * Keeps the captions and the current index. Tabs are laid out only by visibleTabs, which painting
 * and mouse presses both call, so a click always hits the tabs as they were drawn. A change of the
 * current index emits currentChanged, with -1 when no tab is current.
 */
#include "platform/TabStrip.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

void TabStrip::setTabs(const QStringList& captions) {
    captions_ = captions;
    const int current = captions_.isEmpty() ? -1 : 0;
    // A refill that keeps tab 0 current emits nothing.
    const bool changed = current != current_;
    current_ = current;
    update();
    if (changed) emit currentChanged(current_);
}

void TabStrip::addTab(const QString& caption) {
    captions_.append(caption);
    update();
    // The first tab added to an empty strip becomes current.
    if (count() == 1) setCurrentIndex(0);
}

void TabStrip::removeTab(int index) {
    if (index < 0 || index >= count()) return;
    captions_.removeAt(index);
    update();
    // Removing a tab after the current one leaves the index as it is and emits nothing.
    if (index > current_) return;
    // The tab that took the removed one's place becomes current, the last one at the end.
    if (index < current_ || current_ >= count()) --current_;
    emit currentChanged(current_);
}

void TabStrip::setTabText(int index, const QString& caption) {
    if (index < 0 || index >= count()) return;
    captions_[index] = caption;
    update();
}

void TabStrip::setCurrentIndex(int index) {
    // -1 is accepted and clears the current tab.
    if (index < -1 || index >= count() || index == current_) return;
    current_ = index;
    update();
    emit currentChanged(current_);
}

QSize TabStrip::sizeHint() const { return {200, fontMetrics().height() + 12}; }

std::vector<std::pair<int, QRect>> TabStrip::visibleTabs() const {
    std::vector<std::pair<int, QRect>> tabs;
    int x = 0;
    // Stops once a tab would start at or past the right edge, so the last tab listed may be cut
    // off, and tabs after it can be neither drawn nor clicked.
    for (int i = 0; i < count() && x < width(); ++i) {
        const int w = fontMetrics().horizontalAdvance(captions_.at(i)) + 24;
        tabs.emplace_back(i, QRect(x, 0, w, height()));
        x += w;
    }
    return tabs;
}

void TabStrip::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    for (const auto& [index, rect] : visibleTabs()) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.rect = rect;
        option.text = captions_.at(index);
        if (index == current_) option.state |= QStyle::State_Selected;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
    for (const auto& [index, rect] : visibleTabs()) {
        if (rect.contains(event->position().toPoint()) && event->button() == Qt::LeftButton) setCurrentIndex(index);
    }
    QWidget::mousePressEvent(event);
}
