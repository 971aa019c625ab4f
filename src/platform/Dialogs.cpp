#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>

namespace {
Dialogs* current = nullptr;
}

Dialogs& dialogs() {
    static QtDialogs real;
    return current ? *current : real;
}

void setDialogs(Dialogs* service) { current = service; }

namespace {

QString caseFreePattern(const QString& pattern) {
    if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
    QString free;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        free += lower == upper ? QString(c) : QStringLiteral("[%1%2]").arg(lower, upper);
    }
    return free;
}

}  // namespace

QString qtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns.append(caseFreePattern(pattern.trimmed()));
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return entries.join(QStringLiteral(";;"));
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool QtDialogs::confirm(const QString& text, Buttons buttons) {
    const auto yes = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto no = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Confirm"), text, yes | no, yes) == yes;
}

QString QtDialogs::openFileName(const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), folder, qtFileFilter(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

void QtDialogs::showWarning(const QString& text) {
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationName(), text);
}

Dialogs::Answer QtDialogs::askYesNoCancel(const QString& text) {
    switch (QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Confirm"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

QString QtDialogs::saveFileName(const QString& folder, const QString& filter) {
    // The program asks its own overwrite question.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), folder, qtFileFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
}

bool QtDialogs::chooseFont(QFont& font) {
    QFontDialog dialog(font, QApplication::activeWindow());
    // A face this machine lacks shows as the nearest one it has, in the nearest style that one
    // offers; unless the user picks another face or style, the text keeps its own, so a note
    // is not rewritten in the stand-in nor loses its bold or italic.
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted) return false;
    QFont chosen = dialog.selectedFont();
    if (chosen.family() == shown.family()) chosen.setFamily(font.family());
    if (chosen.weight() == shown.weight() && chosen.style() == shown.style()) {
        chosen.setWeight(font.weight());
        chosen.setStyle(font.style());
    }
    font = chosen;
    return true;
}

bool QtDialogs::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

QString QtDialogs::chooseFolder(const QString& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(), folder);
}

void QtDialogs::showError(const QString& caption, const QString& text) { QMessageBox::critical(QApplication::activeWindow(), caption, text); }

bool QtDialogs::insertObject(InsertObjectChoice& choice) {
    InsertObjectDialog dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.choice();
    return true;
}

bool QtDialogs::objectProperties(const ObjectPropertiesRequest& request) {
    ObjectPropertiesDialog dialog(request, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
