#pragma once
// The paragraph dialog: the selection's indents, alignment and spacing in spin edits and a
// radio group, written back on OK. Made for each use and freed after it.

#include "components/EditorRules.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class TLgParaAttributes;
class TLgSpinEdit;

class TParaFormatDlg : public QDialog {
    Q_OBJECT
public:
    explicit TParaFormatDlg(QWidget* owner = nullptr);

    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QGroupBox* IndentBox;
    TLgSpinEdit* LeftIndent;
    TLgSpinEdit* RightIndent;
    TLgSpinEdit* FirstIndent;
    QGroupBox* Alignment;
    QButtonGroup* AlignmentItems;  // ids 0 left, 1 right, 2 centre
    QGroupBox* SpacingBox;
    TLgSpinEdit* SpaceBefore;
    TLgSpinEdit* SpaceAfter;
    TLgSpinEdit* LineSpacing;

    void FormCreate();
    void load(const ParagraphValues& values);
    // The fields as they stand; an alignment no radio item stands for stays as loaded.
    ParagraphValues edited() const;

private:
    ParagraphValues loaded_;
};

// Shows the dialog modally on the paragraph attributes; true when the user pressed OK.
bool ExecuteParaFormatDialog(TLgParaAttributes& ParaAttributes);
