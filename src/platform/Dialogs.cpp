#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>

#include <cstdio>

namespace {

// Not owned: whoever called setDialogs keeps it alive while it is set.
Dialogs* current = nullptr;
bool unattended = false;

void toStandardError(const QString& text) {
    // Flushed at once so the line is out even when the process ends right after.
    std::fprintf(stderr, "Ledgrove: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

void answered(const QString& question, const char* answer) {
    toStandardError(QStringLiteral("%1 [%2: the program is ending]").arg(question, QLatin1String(answer)));
}

// The boxes of a program that ends with nobody to answer them.
class UnattendedDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override { toStandardError(text); }
    bool confirm(const QString& text, Buttons buttons) override {
        // Answers with the refusing button of the pair the box would have shown; every question
        // here returns false or empty.
        answered(text, buttons == Buttons::YesNo ? "No" : "Cancel");
        return false;
    }
    QString openFileName(const QString&, const QString&) override {
        answered(QStringLiteral("A file to open"), "none");
        return {};
    }
    void showWarning(const QString& text) override { toStandardError(text); }
    Answer askYesNoCancel(const QString& text) override {
        answered(text, "No");
        return Answer::No;
    }
    QString saveFileName(const QString&, const QString&) override {
        answered(QStringLiteral("A file to save into"), "none");
        return {};
    }
    bool chooseFont(QFont&, QColor&) override { return false; }
    bool choosePrinter(QPrinter&) override { return false; }
    QString chooseFolder(const QString&) override { return {}; }
    void showError(const QString& caption, const QString& text) override { toStandardError(caption + QStringLiteral(": ") + text); }
    bool insertObject(InsertObjectChoice&) override { return false; }
    bool objectProperties(const ObjectPropertiesRequest&) override { return false; }
};

}  // namespace

Dialogs& dialogs() {
    static QtDialogs real;
    static UnattendedDialogs nobody;
    // Unattended wins even over a service a test has set.
    if (unattended) return nobody;
    return current ? *current : real;
}

void setDialogs(Dialogs* service) { current = service; }

void reportOnStandardError(const QString& text) { toStandardError(text); }

void setUnattended(bool on) {
    unattended = on;
    // Turning it off closes nothing; only turning it on rejects open boxes.
    if (!on) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QDialog*>(window);
        // reject() only ends the box's loop when that loop next turns, so the waiting exec()
        // returns Rejected later, not here.
        if (box && box->isVisible() && box->isModal()) box->reject();
    }
}

namespace {

QString caseFreePattern(const QString& pattern) {
    // In Qt '*.*' needs a dot in the name; '*' matches every file.
    if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
    QString free;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Letters become bracket pairs and other characters stay: '*.RTF' gives '*.[rR][tT][fF]'.
        free += lower == upper ? QString(c) : QStringLiteral("[%1%2]").arg(lower, upper);
    }
    return free;
}

}  // namespace

QString qtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Takes description and patterns in pairs, so a last description with no patterns is dropped:
    // 'Rich Text|*.RTF;*.TXT|All|*.*' gives 'Rich Text (*.[rR][tT][fF] *.[tT][xX][tT]);;All (*)'.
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
    // Any answer but the default Yes or OK, closing the box included, returns false.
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
    // Cancel and closing the box both land here.
    default: return Answer::Cancel;
    }
}

QString QtDialogs::saveFileName(const QString& folder, const QString& filter) {
    // The program asks its own overwrite question.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), folder, qtFileFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
}

namespace {

// The colour list of the platform's font box, in its order.
struct NamedColor {
    const char* name;
    QRgb rgb;
};
// Values are in Qt's 0xRRGGBB order, the reverse of TColor's byte order.
constexpr NamedColor kFontColors[] = {{"Black", 0x000000},  {"Maroon", 0x800000}, {"Green", 0x008000},   {"Olive", 0x808000},
                                      {"Navy", 0x000080},   {"Purple", 0x800080}, {"Teal", 0x008080},    {"Gray", 0x808080},
                                      {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},    {"Lime", 0x00FF00},    {"Yellow", 0xFFFF00},
                                      {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},   {"White", 0xFFFFFF}};

QIcon swatch(const QColor& color) {
    QPixmap square(12, 12);
    square.fill(color);
    return QIcon(square);
}

// Puts the colour list under the box's strikeout and underline boxes, as the platform's font
// box has it, showing `color` (black for the automatic colour); a colour not in the list is
// shown as "Custom".
QComboBox* addColorList(QFontDialog& dialog, const QColor& color) {
    QGroupBox* effects = nullptr;
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        // The last group box holding check boxes is taken as the effects group; when Qt's box has
        // none, no list is added and chooseFont goes on without colours.
        if (!group->findChildren<QCheckBox*>().isEmpty()) effects = group;
    }
    if (!effects || !effects->layout()) return nullptr;
    auto* list = new QComboBox(effects);
    list->setObjectName(QStringLiteral("FontColor"));
    // Each colour is also the item's data, so findData finds an entry by its colour value.
    for (const NamedColor& named : kFontColors) list->addItem(swatch(QColor(named.rgb)), QString::fromLatin1(named.name), QColor(named.rgb));
    const QColor shown = color.isValid() ? color : QColor(Qt::black);
    // Appended before the next line so that it finds an index for the colour.
    if (list->findData(shown) < 0) list->addItem(swatch(shown), QStringLiteral("Custom"), shown);
    list->setCurrentIndex(list->findData(shown));
    auto* label = new QLabel(QStringLiteral("Co&lor:"), effects);
    label->setBuddy(list);
    effects->layout()->addWidget(label);
    effects->layout()->addWidget(list);
    return list;
}

}  // namespace

bool QtDialogs::chooseFont(QFont& font, QColor& color) {
    QFontDialog dialog(font, QApplication::activeWindow());
    // The list is added to Qt's own widgets, which a native box would not have.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QComboBox* colors = addColorList(dialog, color);
    // Remembered so that color is written only when the user moved the list: an automatic colour
    // shown as black stays invalid unless another is picked.
    const int shownColor = colors ? colors->currentIndex() : -1;
    // A face this machine lacks shows as the nearest one it has, in the nearest style that one
    // offers; unless the user picks another face or style, the text keeps its own, so a note
    // is not rewritten in the stand-in nor loses its bold or italic.
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted) return false;
    QFont chosen = dialog.selectedFont();
    // When the face shown at the start is still the one chosen, the caller's family goes back:
    // font family "A" shown as "B" and left at "B" returns "A"; picking "C" keeps "C".
    if (chosen.family() == shown.family()) chosen.setFamily(font.family());
    // Weight and style go back only together, so changing either one keeps the user's pair.
    if (chosen.weight() == shown.weight() && chosen.style() == shown.style()) {
        chosen.setWeight(font.weight());
        chosen.setStyle(font.style());
    }
    font = chosen;
    // currentData holds the QColor that addColorList stored with the item.
    if (colors && colors->currentIndex() != shownColor) color = colors->currentData().value<QColor>();
    return true;
}

bool QtDialogs::choosePrinter(QPrinter& printer) {
    // On accept QPrintDialog writes the user's settings into printer.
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
    // The choice is copied out only on OK, so a cancel leaves the caller's value as it came.
    choice = dialog.choice();
    return true;
}

bool QtDialogs::objectProperties(const ObjectPropertiesRequest& request) {
    ObjectPropertiesDialog dialog(request, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
