#pragma once
// A strip of tabs, one caption each, one of them current. Captions are kept as a list and
// tabs are laid out only when painted, so that a strip of many thousand tabs is filled in one
// pass (a tab bar lays every tab out again for each tab added).

#include <QStringList>
#include <QWidget>

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Replaces every tab by one tab per caption; no tab is current afterwards when there are none.
    void setTabs(const QStringList& captions);
    void addTab(const QString& caption);
    void removeTab(int index);
    int count() const { return static_cast<int>(captions_.size()); }
    QString tabText(int index) const { return captions_.value(index); }
    void setTabText(int index, const QString& caption);
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    QSize sizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The tabs from the first that fit into the strip's width, each with its rectangle.
    std::vector<std::pair<int, QRect>> visibleTabs() const;

    QStringList captions_;
    int current_ = -1;
};
