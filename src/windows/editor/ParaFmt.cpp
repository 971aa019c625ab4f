/*
 * A paragraph-format dialog over the rich editor's paragraph attributes, and the call that runs
 * it. ExecuteParaFormatDialog reads the attributes into ParagraphValues, and load fills the
 * indent, alignment and spacing controls from them and keeps a copy. After the modal run, edited
 * gathers the controls back. Only on OK are both the loaded and the edited values handed to
 * writeChangedParagraph. The spacing group is enabled only when RichEditVersion is 2 or above.
 */
#include "windows/editor/ParaFmt.h"

#include "components/LgRichEd.h"
#include "components/LgSpin.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The largest 32-bit signed int, used as the spacing edits' upper bound; their values come back
// through AsInteger.
constexpr double kMaxSpacing = 2147483647;

// Builds one labelled whole-number edit in a form row. The label is the edit's buddy, so the &
// letter in the caption moves the focus to the edit.
TLgSpinEdit* spinEdit(QWidget* owner, QFormLayout* layout, const char* name, const char* label) {
    auto* edit = new TLgSpinEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight);
    edit->setButtonKind(bkStandard);
    edit->setDecimal(0);
    auto* caption = new QLabel(QLatin1String(label), owner);
    caption->setBuddy(edit);
    layout->addRow(caption, edit);
    return edit;
}

}  // namespace

TParaFormatDlg::TParaFormatDlg(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Paragraph"));
    QFont dialogFont = font();
    // A pixel size, so the dialog's text is 14 pixels high whatever the screen's resolution.
    dialogFont.setPixelSize(14);
    setFont(dialogFont);

    IndentBox = new QGroupBox(QStringLiteral(" Indentation "), this);
    auto* indents = new QFormLayout(IndentBox);
    LeftIndent = spinEdit(IndentBox, indents, "LeftIndent", "&Left: ");
    RightIndent = spinEdit(IndentBox, indents, "RightIndent", "&Right: ");
    FirstIndent = spinEdit(IndentBox, indents, "FirstIndent", "&First line: ");

    Alignment = new QGroupBox(QStringLiteral(" Alignment "), this);
    AlignmentItems = new QButtonGroup(this);
    auto* alignments = new QVBoxLayout(Alignment);
    int id = 0;
    // The ids follow this order, Left 0, Right 1 and Center 2, and load and edited use them
    // directly as ParagraphValues' alignment.
    for (const char* caption : {"Left", "Right", "Center"}) {
        auto* item = new QRadioButton(QLatin1String(caption), Alignment);
        item->setObjectName(QLatin1String(caption));
        AlignmentItems->addButton(item, id++);
        alignments->addWidget(item);
    }
    // Left stays checked until load sets another item.
    AlignmentItems->button(0)->setChecked(true);

    SpacingBox = new QGroupBox(QStringLiteral(" Spacing "), this);
    auto* spacing = new QFormLayout(SpacingBox);
    SpaceBefore = spinEdit(SpacingBox, spacing, "SpaceBefore", "Space &before: ");
    SpaceAfter = spinEdit(SpacingBox, spacing, "SpaceAfter", "Space &after: ");
    LineSpacing = spinEdit(SpacingBox, spacing, "LineSpacing", "Li&ne spacing: ");
    LineSpacing->Increment = 5;
    // The spacing edits accept 0 up to kMaxSpacing; no bounds are set on the indent edits here.
    for (TLgSpinEdit* edit : {SpaceBefore, SpaceAfter, LineSpacing}) {
        edit->setMinValue(0);
        edit->setMaxValue(kMaxSpacing);
    }

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // OK is the default button, so Return in a field accepts the dialog.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(IndentBox);
    left->addWidget(SpacingBox);
    auto* right = new QVBoxLayout;
    right->addWidget(Alignment);
    right->addStretch();
    right->addWidget(OkBtn);
    right->addWidget(CancelBtn);
    layout->addLayout(left);
    layout->addLayout(right);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

void TParaFormatDlg::FormCreate() {
    // Replaces the title set at the start of the constructor.
    setWindowTitle(QStringLiteral("Paragraph form"));
    // RichEditVersion is read once, when the dialog is built.
    SpacingBox->setEnabled(RichEditVersion >= 2);
}

void TParaFormatDlg::load(const ParagraphValues& values) {
    // Kept so that edited can give back the loaded alignment when no item is checked.
    loaded_ = values;
    LeftIndent->setAsInteger(values.leftIndent);
    RightIndent->setAsInteger(values.rightIndent);
    FirstIndent->setAsInteger(values.firstIndent);
    if (QAbstractButton* item = AlignmentItems->button(values.alignment)) {
        item->setChecked(true);
    } else {
        // Justified text has no item: none is checked.
        AlignmentItems->setExclusive(false);
        for (QAbstractButton* button : AlignmentItems->buttons()) button->setChecked(false);
        AlignmentItems->setExclusive(true);
    }
    SpaceBefore->setAsInteger(values.spaceBefore);
    SpaceAfter->setAsInteger(values.spaceAfter);
    LineSpacing->setAsInteger(values.lineSpacing);
}

ParagraphValues TParaFormatDlg::edited() const {
    const int alignment = AlignmentItems->checkedId();
    // checkedId is -1 when nothing is checked, so a loaded justified paragraph keeps its alignment
    // unless the user picks an item. The braces follow ParagraphValues' member order.
    return {LeftIndent->AsInteger(),  RightIndent->AsInteger(), FirstIndent->AsInteger(), alignment < 0 ? loaded_.alignment : alignment,
            SpaceBefore->AsInteger(), SpaceAfter->AsInteger(),  LineSpacing->AsInteger()};
}

bool ExecuteParaFormatDialog(TLgParaAttributes& ParaAttributes) {
    // Parented to the active window, and deleted on return whether confirmed or not.
    const auto dialog = std::make_unique<TParaFormatDlg>(QApplication::activeWindow());
    const ParagraphValues loaded = readParagraph(ParaAttributes);
    dialog->load(loaded);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // Cancel writes nothing.
    if (confirmed) writeChangedParagraph(ParaAttributes, loaded, dialog->edited());
    return confirmed;
}
