/*
 * Builds a modeless find dialog. It holds a text field, whole-word and match-case boxes, and an
 * Up/Down pair in a group box, all on a four-column grid. The owner presets the search with
 * setFindText and setOptions and reads it back through FindText and Options. The owner hears about
 * searches and closing through the OnFind and OnClose callbacks, and Execute brings the dialog up
 * without blocking.
 */
#include "platform/FindDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* owner) : QDialog(owner, Qt::Dialog) {
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    label->setBuddy(FindEdit);
    WholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    Direction = new QGroupBox(QStringLiteral("Direction"), this);
    Up = new QRadioButton(QStringLiteral("&Up"), Direction);
    Up->setObjectName(QStringLiteral("Up"));
    Down = new QRadioButton(QStringLiteral("&Down"), Direction);
    Down->setObjectName(QStringLiteral("Down"));
    // Down is the starting direction, so Options reports frDown until the user picks Up.
    Down->setChecked(true);
    auto* directions = new QHBoxLayout(Direction);
    directions->addWidget(Up);
    directions->addWidget(Down);
    FindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNext->setObjectName(QStringLiteral("FindNext"));
    // As the default button, Find Next is triggered by Enter in the text field.
    FindNext->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNext);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addWidget(label, 0, 0);
    layout->addWidget(FindEdit, 0, 1, 1, 2);
    layout->addWidget(WholeWord, 1, 0, 1, 2);
    layout->addWidget(MatchCase, 2, 0, 1, 2);
    layout->addWidget(Direction, 1, 2, 2, 1);
    layout->addLayout(buttons, 0, 3, 3, 1);
    connect(FindNext, &QPushButton::clicked, this, [this] {
        // The callback may be empty, in which case the click does nothing.
        if (OnFind) OnFind(this);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // Find Next is disabled whenever the text field becomes empty and enabled again once it holds
    // text.
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString& text) { FindNext->setEnabled(!text.isEmpty()); });
}

QString TFindDialog::FindText() const { return FindEdit->text(); }

void TFindDialog::setFindText(const QString& text) { FindEdit->setText(text); }

TFindOptions TFindDialog::Options() const {
    // Builds the flags from the widgets. Down and match case checked with the group shown gives 1
    // | 4 = 5, and Up checked leaves frDown clear.
    return (Down->isChecked() ? frDown : 0) | (WholeWord->isChecked() ? frWholeWord : 0) | (MatchCase->isChecked() ? frMatchCase : 0) |
           (Direction->isHidden() ? frHideUpDown : 0);
}

void TFindDialog::setOptions(TFindOptions options) {
    Down->setChecked(options & frDown);
    // Both radios are set explicitly so that a cleared frDown really checks Up.
    Up->setChecked(!(options & frDown));
    WholeWord->setChecked(options & frWholeWord);
    MatchCase->setChecked(options & frMatchCase);
    // frHideUpDown hides the whole direction group, and Options reports the flag back from that
    // visibility.
    Direction->setHidden(options & frHideUpDown);
}

void TFindDialog::Execute() {
    show();
    raise();
    activateWindow();
    FindEdit->setFocus();
}

void TFindDialog::closeEvent(QCloseEvent* event) {
    // This also runs for the Cancel button, since it calls close. OnClose fires after the base
    // handling.
    QDialog::closeEvent(event);
    if (OnClose) OnClose(this);
}
