#pragma once
// The numeric spin edit: a one-line edit that takes only characters that can form a number,
// steps its value by an increment through its button or the arrow keys, shows the value as an
// integer, a fixed-point number or hexadecimal digits, and keeps it between a minimum and a
// maximum when they differ. Its two buttons: the up-down control in a narrow vertical form,
// and a square button split by its diagonal that repeats while held.

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QTimer;
class QToolButton;

enum TValueType { vtInteger, vtFloat, vtHex };
enum TSpinButtonKind { bkStandard, bkDiagonal };
enum TUDBtnType { btNext, btPrev };

// The rules of the value and its text, apart from the widget.
struct SpinValueRules {
    TValueType valueType = vtInteger;
    int decimal = 2;
    double minValue = 0;
    double maxValue = 0;

    // Equal bounds mean no bound at all.
    double checkValue(double value) const;
    // A text that cannot be read gives the minimum (truncated unless float).
    double valueOf(const QString& text) const;
    // Clamped first; integers and hex digits rounded half to even.
    QString textOf(double value) const;
    // Whether `key` may be typed into an edit that holds `text`.
    bool isValidChar(QChar key, const QString& text, bool editorEnabled) const;
};

// The up-down control: two arrow buttons, one above the other, each a step while held.
class TLgUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TLgUpDown(QWidget* parent = nullptr);

    std::function<void(TUDBtnType)> OnClick;

    // The platform control's position change: above 0 a click on next, below 0 on previous;
    // the position goes back to 0 so that every press is one step.
    void positionChanged(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    bool handling_ = false;
};

// The square button drawn from two glyphs, split by its diagonal from the lower left to the
// upper right corner; the pressed half repeats after 400 ms, then every 100 ms.
class TLgSpinButton : public QWidget {
    Q_OBJECT
public:
    enum TSpinDown { sdNone, sdTop, sdBottom };

    explicit TLgSpinButton(QWidget* parent = nullptr);

    QWidget* FocusControl = nullptr;
    std::function<void()> OnTopClick;
    std::function<void()> OnBottomClick;

    // On or above the diagonal is the top half.
    bool inTopHalf(const QPoint& point) const;
    TSpinDown Down() const { return down_; }
    // The repeat timer, made on the first press; a test ticks it through TimerExpired.
    QTimer* RepeatTimer() const { return repeatTimer_; }
    void TimerExpired();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DoClick(TSpinDown half);
    void setDown(TSpinDown half);

    TSpinDown down_ = sdNone;
    TSpinDown firstDown_ = sdNone;
    bool dragging_ = false;
    bool held_ = false;  // the left button is still down on the button
    QTimer* repeatTimer_ = nullptr;
};

class TLgSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLgSpinEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment value);
    bool ArrowKeys = true;
    TSpinButtonKind ButtonKind() const { return buttonKind_; }
    void setButtonKind(TSpinButtonKind value);
    int Decimal() const { return rules_.decimal; }
    void setDecimal(int value);
    bool EditorEnabled = true;
    double Increment = 1;
    double MaxValue() const { return rules_.maxValue; }
    void setMaxValue(double value) { rules_.maxValue = value; }
    double MinValue() const { return rules_.minValue; }
    void setMinValue(double value) { rules_.minValue = value; }
    TValueType ValueType() const { return rules_.valueType; }
    void setValueType(TValueType value);
    bool AutoSelect = true;

    double Value() const { return rules_.valueOf(text()); }
    void setValue(double value) { setText(rules_.textOf(value)); }
    int AsInteger() const;
    void setAsInteger(int value) { setValue(value); }
    double CheckValue(double value) const { return rules_.checkValue(value); }

    std::function<void()> OnChange;
    std::function<void()> OnTopClick;
    std::function<void()> OnBottomClick;

    virtual void UpClick();
    virtual void DownClick();
    virtual bool IsValidChar(QChar key) const;

    // The button in use: one of the two, never both.
    TLgUpDown* upDown() const { return upDown_; }
    TLgSpinButton* spinButton() const { return spinButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void step(double by, const std::function<void()>& after);
    void RecreateButton();
    void ResizeButton();
    void textEdited();

    SpinValueRules rules_;
    TSpinButtonKind buttonKind_ = bkDiagonal;
    TLgUpDown* upDown_ = nullptr;
    TLgSpinButton* spinButton_ = nullptr;
    bool changing_ = false;
};
