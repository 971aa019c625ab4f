#pragma once
// The HTML export window: the export folder, the keywords and description of the node pages,
// transliteration of page names, and the export of the main window's layer as a small site.

#include "pages/SiteExport.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFormHTML : public QWidget {
    Q_OBJECT
public:
    TFormHTML();
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    QLineEdit* Edit1;  // the export folder
    QCheckBox* CheckBox1;  // "Open report"
    QCheckBox* CheckBox2;  // "Change Russian letters to English"
    QLineEdit* EditKey;
    QLineEdit* EditDes;
    QPushButton* Button1;  // "HTML"
    QPushButton* Button2;  // "Cancel"
    QPushButton* Button3;  // "Ind", hidden
    QPushButton* Button4;  // "WRD", hidden

    // The defaults of the current project: its export folder, keywords and description.
    void FormActivate();
    // Exports the layer, opens the index when asked, and closes the window.
    void MakeHTML();
    void Button2Click();
    // Lists every entry of the project folder into the program folder's "file_tree".
    void Button3Click();
    // Writes the command scripts of the layer's sections into the export folder.
    void Button4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The export folder as typed, ending with "/"; nothing, after telling the user, when it is
    // empty or is the project folder.
    std::optional<QString> exportFolder() const;
    std::vector<webpages::ExportNode> exportNodes() const;

    // The project the defaults were read from, and what they were, so that closing writes
    // only what the user changed, and into that project.
    QString projectDir_;
    QString keywordsDefault_;
    QString descriptionDefault_;
};

extern TFormHTML* FormHTML;
