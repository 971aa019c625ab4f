/*
 * Builds the about dialog: a version label, two link labels and an OK button that closes it. The
 * window is sized from the button's place and centred on the primary screen. Each link label opens
 * its own fixed target through the platform launcher when activated.
 */
#include "windows/main/About.h"

#include "platform/Launcher.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TFormA* FormA = nullptr;

namespace {

const QString kMakerMail = QStringLiteral("mailto:ledgrove@vostrel.example");
const QString kMakerWeb = QStringLiteral("https://vostrel.example/ledgrove");

// The caption is set a second time as an HTML-escaped anchor, because linkActivated only fires for
// an anchor. The anchor's href is ignored: the lambda opens the captured target. Escaping makes a
// caption holding & or < show as typed.
QLabel* linkLabel(QWidget* parent, const QString& text, const QString& target, int top) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: blue"));
    label->setCursor(Qt::PointingHandCursor);
    label->move(20, top);
    QObject::connect(label, &QLabel::linkActivated, label, [target] { launcher().shellOpen(target); });
    label->setText(QStringLiteral("<a href=\"#\" style=\"color: blue\">%1</a>").arg(text.toHtmlEscaped()));
    return label;
}

}  // namespace

TFormA::TFormA() : QDialog(nullptr) {
    setWindowTitle(QStringLiteral("About Ledgrove"));
    LabelVersion = new QLabel(QStringLiteral("Ledgrove V.4.27"), this);
    LabelVersion->move(20, 20);
    LabelMail = linkLabel(this, QStringLiteral("Vostrel, the maker of Ledgrove"), kMakerMail, 50);
    LabelWeb = linkLabel(this, QStringLiteral("vostrel.example/ledgrove"), kMakerWeb, 75);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(120, 110, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    // Leaves a 40-pixel margin right of and below the button. The button's right() is 120+75-1 =
    // 194, giving a width of 194+1+40 = 235. Its bottom() is 110+25-1 = 134, giving a height of
    // 175.
    resize(Button1->geometry().right() + 1 + 40, Button1->geometry().bottom() + 1 + 40);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

// The title set in the constructor is cleared each time the dialog is shown, so the shown window
// carries an empty title.
void TFormA::showEvent(QShowEvent* event) {
    setWindowTitle(QString());
    QDialog::showEvent(event);
}
