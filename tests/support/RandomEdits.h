#pragma once
// What random editing tests type and paste: keys sent to a rich-edit control as a user presses
// them, and small pictures put on the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <random>

namespace random_edits {

inline int pick(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// One to six letters of two alphabets, spaces, punctuation and tabs.
inline void type(QWidget& control, std::mt19937& random) {
    static const QString letters = QStringLiteral("ab cdXY\tжЯё,.");
    const int count = pick(random, 1, 6);
    for (int i = 0; i < count; ++i) {
        const QChar c = letters.at(pick(random, 0, static_cast<int>(letters.size()) - 1));
        QKeyEvent press(QEvent::KeyPress, c == QLatin1Char('\t') ? Qt::Key_Tab : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&control, &press);
    }
}

// A picture of one to four pixels a side, of one colour, on the clipboard.
inline void putPictureOnClipboard(std::mt19937& random) {
    QImage image(pick(random, 1, 4), pick(random, 1, 4), QImage::Format_RGB32);
    image.fill(QColor::fromRgb(static_cast<QRgb>(pick(random, 0, 0xFFFFFF))));
    QGuiApplication::clipboard()->setImage(image);
}

}  // namespace random_edits
