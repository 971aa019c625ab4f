/*
 * Implements a numeric line edit with a step button. SpinValueRules turns text into a clamped
 * number and back, as an integer, a fixed-point number or hexadecimal digits, and decides which
 * typed characters are let through. TLgUpDown and TLgSpinButton are the two button forms; each
 * reports a click on its upper or lower part through a callback. TLgSpinEdit owns one of them,
 * rebuilt by RecreateButton, and sends button clicks and arrow keys into step. The value is never
 * stored: Value() parses the text each time, so the text is the only state, and every change goes
 * through setValue and textOf.
 */
#include "components/LgSpin.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

// The held diagonal button waits this long before its first repeat; TimerExpired then switches the
// timer to kNextRepeatMs.
constexpr int kFirstRepeatMs = 400;
constexpr int kNextRepeatMs = 100;
// The up-down control takes the style's scroll bar extent as its width, capped at this value.
constexpr int kMaxUpDownWidth = 15;

// Only the first character of the locale's decimal point is used, both to accept it while typing
// and to allow it only once.
QChar decimalSeparator() { return QLocale().decimalPoint().at(0); }

// The edit's least height: a line of its font inside its frame.
int minimumEditHeight(const QWidget& edit) { return edit.fontMetrics().height() + 4 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1; }

// Rounds to the nearest integer, halves to even, as the platform's rounding does.
double roundHalfEven(double value) {
    // The caller's rounding mode is saved and put back, so the switch to round-to-nearest stays
    // local; in that mode nearbyint gives 2.5 -> 2 and 3.5 -> 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(value);
    std::fesetround(mode);
    return result;
}

}  // namespace

// --- value rules

double SpinValueRules::checkValue(double value) const {
    // With bounds 0 and 10, -3 gives 0 and 12 gives 10; the default bounds of 0 and 0 let every
    // value through.
    if (minValue == maxValue) return value;
    if (value < minValue) return minValue;
    if (value > maxValue) return maxValue;
    return value;
}

// Empty or unreadable text falls back to the bound. For example, with a minimum of 1.7, an empty
// integer edit reads as 1.
double SpinValueRules::valueOf(const QString& text) const {
    bool ok = false;
    switch (valueType) {
    case vtFloat: {
        // Float text goes through the current locale, so it must use the locale's decimal point.
        const double value = QLocale().toDouble(text.trimmed(), &ok);
        return ok ? value : minValue;
    }
    case vtHex: {
        // Read as "$" and the text: hexadecimal digits only, at most 32 bits.
        const QString digits = text.trimmed();
        // The explicit digit check turns away anything but 0-9, A-F and a-f, such as a sign or a
        // prefix, before toUInt sees the text; empty text fails here too.
        const bool allHex = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return isxdigit(c.toLatin1()) != 0; });
        const uint value = allHex ? digits.toUInt(&ok, 16) : 0;
        // The 32 bits are read as a signed int, so FFFFFFFF reads back as -1, which matches what
        // textOf writes.
        return ok ? static_cast<double>(static_cast<int>(value)) : std::trunc(minValue);
    }
    case vtInteger: {
        // Base-10 text outside the int range, such as 3000000000, fails to parse and gives the
        // truncated minimum.
        const int value = text.trimmed().toInt(&ok, 10);
        return ok ? value : std::trunc(minValue);
    }
    }
    // Reached only with a valueType outside the enum.
    return minValue;
}

QString SpinValueRules::textOf(double value) const {
    // Clamping happens first, so the text never shows a value outside the bounds.
    value = checkValue(value);
    switch (valueType) {
    case vtFloat: {
        // Fifteen significant digits first, so 1.005 rounds as it reads, then the decimals.
        const double scale = std::pow(10.0, decimal);
        // Worked case with decimal 2: 1.005 * 100 is 100.49999999999999 in binary. Printed to 15
        // significant digits it becomes 100.5, std::round takes that to 101, and the text reads
        // 1.01.
        const double scaled = QString::number(value * scale, 'g', 15).toDouble();
        // The 'f' format pads to the set number of decimals, so 1 shows as 1.00. The group
        // separator is removed so that 1234.5 shows as 1234.50 and parses back through valueOf.
        return QLocale().toString(std::round(scaled) / scale, 'f', decimal).remove(QLocale().groupSeparator());
    }
    // The 32 bits of the integer, as they read back: -1 is FFFFFFFF.
    case vtHex: return QString::number(static_cast<quint32>(static_cast<qlonglong>(roundHalfEven(value))), 16).toUpper();
    // The integer goes through 64 bits before printing, so rounded values beyond the int range
    // print in full; 2.5 prints as 2 and 3.5 as 4.
    case vtInteger: return QString::number(static_cast<qlonglong>(roundHalfEven(value)));
    }
    // Reached only with a valueType outside the enum.
    return {};
}

bool SpinValueRules::isValidChar(QChar key, const QString& text, bool editorEnabled) const {
    // Control characters pass while the editor is enabled. When it is disabled, all of them pass
    // except backspace (8).
    if (key.unicode() < 32) return editorEnabled || key.unicode() != 8;
    // Every printable character is refused while the editor is disabled.
    if (!editorEnabled) return false;
    // Signs and digits are accepted at any position. The order of characters is not checked here;
    // valueOf decides later whether the text parses.
    if (key == u'+' || key == u'-' || (key >= u'0' && key <= u'9')) return true;
    if (valueType == vtFloat) {
        // Only one decimal separator and one exponent letter are let in, judged against the whole
        // current text.
        if (key == decimalSeparator() && !text.contains(decimalSeparator())) return true;
        if ((key == u'e' || key == u'E') && !text.toUpper().contains(u'E')) return true;
    }
    // Hex accepts the letters a to f in either case, in addition to the signs and digits accepted
    // above.
    if (valueType == vtHex) return (key >= u'A' && key <= u'F') || (key >= u'a' && key <= u'f');
    return false;
}

// --- up-down

TLgUpDown::TLgUpDown(QWidget* parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton* button : {up_, down_}) {
        // With auto-repeat, a held arrow emits clicked again and again; each emission is one
        // positionChanged call and one step.
        button->setAutoRepeat(true);
        // Without focus the arrows leave the keyboard focus in the edit.
        button->setFocusPolicy(Qt::NoFocus);
    }
    up_->setObjectName(QStringLiteral("next"));
    down_->setObjectName(QStringLiteral("previous"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // A click on the upper arrow becomes position +1 and a click on the lower arrow becomes -1.
    connect(up_, &QToolButton::clicked, this, [this] { positionChanged(1); });
    connect(down_, &QToolButton::clicked, this, [this] { positionChanged(-1); });
    setFixedWidth(std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent), kMaxUpDownWidth));
}

void TLgUpDown::positionChanged(int position) {
    // handling_ drops a nested call made while OnClick runs. A position of 0 means no click.
    if (handling_ || position == 0) return;
    handling_ = true;
    // Only the sign counts, so a position of 3 is still a single btNext.
    if (OnClick) OnClick(position > 0 ? btNext : btPrev);
    handling_ = false;
}

void TLgUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The upper arrow takes the rounded-down half and the lower one the rest: a height of 21 gives
    // 10 and 11 pixels.
    up_->setGeometry(0, 0, width(), height() / 2);
    down_->setGeometry(0, height() / 2, width(), height() - height() / 2);
}

// --- diagonal button

TLgSpinButton::TLgSpinButton(QWidget* parent) : QWidget(parent) { resize(20, 20); }

// The diagonal runs from (0, height) to (width, 0). On a 20x20 button, (5, 10) lies above the
// line's y of 15, so it is in the top half; (15, 10) lies below the line's y of 5, so it is in the
// bottom half.
bool TLgSpinButton::inTopHalf(const QPoint& point) const {
    return point.y() <= height() - static_cast<double>(height()) / width() * point.x();
}

void TLgSpinButton::setDown(TSpinDown half) {
    // An unchanged half does not cause a repaint.
    if (down_ == half) return;
    down_ = half;
    update();
}

void TLgSpinButton::DoClick(TSpinDown half) {
    // Any half other than sdTop goes to OnBottomClick.
    const auto& click = half == sdTop ? OnTopClick : OnBottomClick;
    if (click) click();
    // The pressed look is cleared after the click only when the left button is no longer held.
    if (!held_) setDown(sdNone);
}

void TLgSpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    // Focus moves first, so the linked edit has focus while its value steps. This happens only if
    // the edit takes tab focus, is enabled and lacks focus.
    if (FocusControl && (FocusControl->focusPolicy() & Qt::TabFocus) && FocusControl->isEnabled() && !FocusControl->hasFocus())
        FocusControl->setFocus(Qt::MouseFocusReason);
    held_ = true;
    // A press while a half is still drawn down starts no new click and no new timer; it only
    // resumes dragging.
    if (down_ == sdNone) {
        firstDown_ = inTopHalf(event->position().toPoint()) ? sdTop : sdBottom;
        setDown(firstDown_);
        // The timer is made on the first press, is owned by this widget and is reused afterwards.
        if (!repeatTimer_) {
            repeatTimer_ = new QTimer(this);
            connect(repeatTimer_, &QTimer::timeout, this, &TLgSpinButton::TimerExpired);
        }
        repeatTimer_->start(kFirstRepeatMs);
        // The first step happens at once on the press; further steps come from the timer.
        DoClick(firstDown_);
    }
    dragging_ = true;
}

void TLgSpinButton::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint point = event->position().toPoint();
    // Leaving the button lifts the pressed look but keeps the timer running. Ticks then do nothing
    // until the pointer is back over the first half.
    if (!rect().contains(point)) {
        setDown(sdNone);
        return;
    }
    const TSpinDown under = inTopHalf(point) ? sdTop : sdBottom;
    // Only the half pressed first can show as pressed, so dragging into the other half never
    // reverses the direction.
    setDown(under == firstDown_ ? firstDown_ : sdNone);
}

void TLgSpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragging_ = false;
    held_ = false;
    // Stopping the timer here ends the repeats.
    if (repeatTimer_) repeatTimer_->stop();
    if (rect().contains(event->position().toPoint())) setDown(sdNone);
}

void TLgSpinButton::TimerExpired() {
    // Every tick sets the interval to 100 ms, so after the 400 ms start the repeats come every 100
    // ms.
    repeatTimer_->setInterval(kNextRepeatMs);
    // A tick while the pointer is off the pressed half, or after the release, does nothing.
    if (down_ == sdNone || !dragging_) return;
    try {
        DoClick(down_);
    } catch (...) {
        // The timer is stopped before the exception is passed on, so a throwing handler is not
        // called again by the next tick.
        repeatTimer_->stop();
        throw;
    }
}

void TLgSpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // The face is one pixel smaller, which keeps the outline drawn by drawRect inside the widget.
    const QRect face = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), colours.button());
    // The pressed half is shaded; the diagonal splits the two.
    if (down_ != sdNone) {
        // The top half is the upper-left triangle and the bottom half the lower-right one, the
        // same split that inTopHalf tests.
        const QPolygon half = down_ == sdTop ? QPolygon({face.topLeft(), face.topRight(), face.bottomLeft()})
                                             : QPolygon({face.topRight(), face.bottomRight(), face.bottomLeft()});
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.mid());
        painter.drawPolygon(half);
    }
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(face);
    painter.drawLine(face.bottomLeft(), face.topRight());
    // The glyphs: small arrows centred on the quarter points.
    const int shift = down_ == sdTop ? 2 : 1;
    // On a 20x20 button the up arrow is centred at (6, 6), or at (7, 7) while the top half is
    // pressed, and the down arrow at (14, 14).
    const QPoint upCentre(qRound(width() / 4.0) + shift, qRound(height() / 4.0) + shift);
    const QPoint downCentre(qRound(3 * width() / 4.0) - 1, qRound(3 * height() / 4.0) - 1);
    // The arrows are filled with the text colour, or with the mid colour when disabled; the pen
    // set above outlines them.
    painter.setBrush(isEnabled() ? colours.windowText() : colours.mid());
    painter.drawPolygon(QPolygon({upCentre + QPoint(-3, 2), upCentre + QPoint(3, 2), upCentre + QPoint(0, -2)}));
    painter.drawPolygon(QPolygon({downCentre + QPoint(-3, -2), downCentre + QPoint(3, -2), downCentre + QPoint(0, 2)}));
}

// --- spin edit

TLgSpinEdit::TLgSpinEdit(QWidget* parent) : QLineEdit(parent) {
    // The edit starts with the text "0", so Value() reads 0 before any setValue.
    setText(QStringLiteral("0"));
    // textChanged fires for typed and for programmatic changes alike; textEdited filters out those
    // made inside step.
    connect(this, &QLineEdit::textChanged, this, &TLgSpinEdit::textEdited);
    // The default button kind is the diagonal button.
    RecreateButton();
}

void TLgSpinEdit::textEdited() {
    // While step runs, the change is silenced here; step itself calls OnChange once if the text
    // changed.
    if (!changing_ && OnChange) OnChange();
}

void TLgSpinEdit::setAlignment(Qt::Alignment value) { QLineEdit::setAlignment(value); }

void TLgSpinEdit::setButtonKind(TSpinButtonKind value) {
    // Setting the same kind again does not rebuild the button.
    if (value == buttonKind_) return;
    buttonKind_ = value;
    RecreateButton();
}

void TLgSpinEdit::setDecimal(int value) {
    // The value is read under the old format and written back under the new one: 1.50 at 2
    // decimals becomes 1.500 at 3.
    const double current = Value();
    rules_.decimal = value;
    setValue(current);
}

void TLgSpinEdit::setValueType(TValueType value) {
    // The value is read under the old type and written back under the new one.
    const double current = Value();
    rules_.valueType = value;
    if (value != vtFloat) {
        // Integer and hex steps must be whole: 2.5 becomes 2, and 0.4 rounds to 0, which is then
        // replaced by 1.
        Increment = roundHalfEven(Increment);
        if (Increment == 0) Increment = 1;
    }
    setValue(current);
}

// The value is truncated toward zero: -2.7 gives -2.
int TLgSpinEdit::AsInteger() const { return static_cast<int>(std::trunc(Value())); }

bool TLgSpinEdit::IsValidChar(QChar key) const { return rules_.isValidChar(key, text(), EditorEnabled); }

void TLgSpinEdit::step(double by, const std::function<void()>& after) {
    // A read-only edit beeps and does nothing else; the after callback is not called either.
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // changing_ silences textEdited during setText, so each step fires OnChange at most once.
    changing_ = true;
    const QString old = text();
    setValue(Value() + by);
    changing_ = false;
    // The comparison ignores case, so hex text that differs only in letter case is not a change.
    // At a maximum of 10, 10 + 1 clamps back to 10, the text stays the same, and neither the
    // modified flag nor OnChange fires.
    if (text().compare(old, Qt::CaseInsensitive) != 0) {
        setModified(true);
        if (OnChange) OnChange();
    }
    // OnTopClick or OnBottomClick still runs when the value did not move.
    if (after) after();
}

void TLgSpinEdit::UpClick() { step(Increment, OnTopClick); }

void TLgSpinEdit::DownClick() { step(-Increment, OnBottomClick); }

void TLgSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // With ArrowKeys off, Up and Down go on to QLineEdit.
    if (ArrowKeys && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (key == Qt::Key_Up)
            UpClick();
        else
            DownClick();
        event->accept();
        return;
    }
    // Enter and Escape belong to the dialog's default and cancel buttons.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Ignoring the event passes the key on to the parent widget.
        event->ignore();
        return;
    }
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) && (!EditorEnabled || isReadOnly())) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Only the first character of the key's text is checked. Control characters and Ctrl chords
    // skip this check, so shortcuts such as copy still work.
    if (!typed.isEmpty() && typed.at(0).unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier) && !IsValidChar(typed.at(0))) {
        QApplication::beep();
        event->accept();
        return;
    }
    // Backspace has text below 32, which passes the filter above, so a disabled editor catches it
    // here.
    if (key == Qt::Key_Backspace && !EditorEnabled) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TLgSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is built afresh on each request.
    QMenu* menu = createStandardContextMenu();
    const bool mayChange = EditorEnabled && !isReadOnly();
    for (QAction* action : menu->actions()) {
        // Actions are found by Qt's object names. The check only narrows enabling; it never
        // enables an action that Qt disabled.
        if (action->objectName() == QLatin1String("edit-paste") || action->objectName() == QLatin1String("edit-cut"))
            action->setEnabled(action->isEnabled() && mayChange);
    }
    // popup does not block, so the menu deletes itself on close instead of being deleted here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TLgSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Focus from the keyboard selects all the text, so typing replaces it; a mouse click keeps the
    // caret where it landed.
    if (AutoSelect && event->reason() != Qt::MouseFocusReason) selectAll();
}

void TLgSpinEdit::focusOutEvent(QFocusEvent* event) {
    const double value = Value();
    // Only a value that clamping changes is rewritten: with bounds 0 to 10, a typed 15 becomes 10
    // when the edit loses focus.
    if (CheckValue(value) != value) setValue(value);
    QLineEdit::focusOutEvent(event);
}

void TLgSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    ResizeButton();
}

void TLgSpinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A font change alters the least height; a direction change moves the button to the other
    // side.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        setMinimumHeight(minimumEditHeight(*this));
        ResizeButton();
    }
    if (event->type() == QEvent::EnabledChange) {
        if (upDown_) upDown_->setEnabled(isEnabled());
        if (spinButton_) spinButton_->setEnabled(isEnabled());
    }
}

void TLgSpinEdit::RecreateButton() {
    // The old button is deleted before the new one is made, so at most one exists; deleting a null
    // pointer does nothing.
    delete upDown_;
    delete spinButton_;
    upDown_ = nullptr;
    spinButton_ = nullptr;
    if (buttonKind_ == bkStandard) {
        upDown_ = new TLgUpDown(this);
        upDown_->OnClick = [this](TUDBtnType button) {
            // A click takes the focus to the edit first, as FocusControl does for the diagonal
            // button.
            if ((focusPolicy() & Qt::TabFocus) && isEnabled()) setFocus(Qt::OtherFocusReason);
            if (button == btNext)
                UpClick();
            else
                DownClick();
        };
        // A child created after its parent is shown stays hidden until show is called.
        upDown_->show();
    } else {
        spinButton_ = new TLgSpinButton(this);
        spinButton_->setCursor(Qt::ArrowCursor);
        spinButton_->FocusControl = this;
        spinButton_->OnTopClick = [this] { UpClick(); };
        spinButton_->OnBottomClick = [this] { DownClick(); };
        spinButton_->show();
    }
    setMinimumHeight(minimumEditHeight(*this));
    ResizeButton();
}

void TLgSpinEdit::ResizeButton() {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // buttonWidth stays 0 when there is no button. For example, an up-down 15 pixels wide gives a
    // right margin of 17, or a left margin of 16 in right-to-left layout.
    int buttonWidth = 0;
    if (upDown_) {
        buttonWidth = upDown_->width();
        // The up-down fills the full height at the right edge, or at the left edge in
        // right-to-left layout.
        upDown_->setGeometry(rightToLeft ? 0 : width() - buttonWidth, 0, buttonWidth, height());
    } else if (spinButton_) {
        const int side = height() - 3;
        buttonWidth = side;
        // The square is 3 pixels shorter than the edit: a height of 24 gives a 21-pixel square at
        // x = width - 23, y = 1.
        spinButton_->setGeometry(rightToLeft ? -1 : width() - height() - 1 + 2, 1, side, side);
    }
    // The edit area leaves room for the button.
    if (rightToLeft)
        setTextMargins(buttonWidth + 1, 0, 0, 0);
    else
        setTextMargins(0, 0, buttonWidth + 2, 0);
}
