#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
Dialogs* current = nullptr;
}

Dialogs& dialogs() {
    static QtDialogs real;
    return current ? *current : real;
}

void setDialogs(Dialogs* service) { current = service; }

void QtDialogs::showMessage(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool QtDialogs::confirm(const QString& text, Buttons buttons) {
    const auto yes = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto no = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Confirm"), text, yes | no, yes) == yes;
}

QString QtDialogs::openFileName(const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), folder, filter);
}
