#pragma once
// The class library's modeless find dialog: the text to find, whole word, match case and the
// direction; "Find Next" asks its owner to search, closing tells the owner.

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

using TFindOptions = unsigned;
inline constexpr TFindOptions frDown = 1, frWholeWord = 2, frMatchCase = 4, frHideUpDown = 8;

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* owner = nullptr);

    QString FindText() const;
    void setFindText(const QString& text);
    TFindOptions Options() const;
    void setOptions(TFindOptions options);
    // Shows the dialog without blocking the text under it.
    void Execute();

    std::function<void(TFindDialog*)> OnFind;
    std::function<void(TFindDialog*)> OnClose;

    QLineEdit* FindEdit;
    QCheckBox* WholeWord;
    QCheckBox* MatchCase;
    QGroupBox* Direction;
    QRadioButton* Up;
    QRadioButton* Down;
    QPushButton* FindNext;

protected:
    void closeEvent(QCloseEvent* event) override;
};
