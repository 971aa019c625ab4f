#pragma once
// The archive window: packs the top-level files of the project folder into an archive, by
// default "archives/archive001.zip" inside it, and extracts an archive into the project folder.

#include "windows/archive/DialogsZipUi.h"
#include "zip/LgUnZip.h"
#include "zip/LgZip.h"

#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

// The files a pack of `folder` takes: its regular files, hidden ones included, and links to
// them, but no folder, pipe, device or link to one, and not the archive itself. Full paths,
// in the folder's order.
std::vector<std::string> archiveFolderFiles(ZipFileSystem& files, const std::string& folder,
                                            const std::string& archive);

class TFormZip : public QWidget {
    Q_OBJECT
public:
    TFormZip();
    ~TFormZip() override;
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    QLineEdit* Edit1;
    QPushButton* ButtonZip;
    QPushButton* ButtonUnZip;
    QPushButton* OpenFile;
    QCheckBox* CheckBox1;
    QDateTimeEdit* DateTimePicker1;
    DialogsZipUi zipUi;
    TLgZip LgZip1;
    TLgUnZip LgUnZip1;

    void FormActivate();
    void OpenFileClick();
    void ButtonZipClick();
    void ButtonUnZipClick();
    void CheckBox1Click();

    // True while a pack or an extraction runs; the window must outlive it.
    bool passRunning() const { return passRunning_; }
    // Asks a running pass to stop at its next check; the old archive stays whole.
    void cancelPass();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs one pass of the library with the window's controls off and its progress in the caption.
    template <typename Pass>
    void runPass(Pass&& pass);
    void showPercent(int percent);
    // Extracts the archive into the project: the project's own files first (the tree files
    // among them), then the node files, so that a pass cut short leaves no restored note that
    // the tree on disk does not show. The number of files extracted.
    int extractProjectFilesFirst();

    // The entries the last extraction left out for a fault, each with why, for its message.
    QStringList notExtracted_;
    bool passRunning_ = false;
    bool choosingFile_ = false;
    bool lostToChooser_ = false;
};

extern TFormZip* FormZip;
