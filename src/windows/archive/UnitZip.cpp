/*
 * Runs the archive window's packs and extractions through the ZIP library, whose questions go to
 * the window's own dialog service. A button click first has the main window write what it holds,
 * then sets up the library object and hands the work to runPass. runPass turns the controls off
 * and the busy cursor on around the work, and undoes both even when the library raises. Extraction
 * reads the entry list once and, for a single archive, extracts the project's own files in a pass
 * before the rest. The library's callbacks write progress into the caption and gather the entries
 * left out into notExtracted_, which the closing message lists.
 */
#include "windows/archive/UnitZip.h"

#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "windows/main/UnitDiziv.h"
#include "workspace/ProjectFolder.h"
#include "zip/ZipLib.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <set>

TFormZip* FormZip = nullptr;

namespace {

// The plain caption: showPercent adds the percent to it during a pass, and runPass puts it back
// afterwards.
const QString kCaption = QStringLiteral("Zip & UnZip form");

// Clears a flag when the scope ends, also when the library raises.
class FlagUp {
public:
    explicit FlagUp(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag ends false whatever it held before the object was made.
    ~FlagUp() { flag_ = false; }
    FlagUp(const FlagUp&) = delete;
    FlagUp& operator=(const FlagUp&) = delete;

private:
    bool& flag_;
};

// The words for the message's "Not extracted" list. srNoOverwrite and any reason not named here
// read "kept", though OnSkippingFile drops srNoOverwrite before it gets here.
QString skipReasonText(TSkipReason reason) {
    switch (reason) {
    case srBadPassword:
        return QStringLiteral("encrypted");
    case srFileOpenError:
        return QStringLiteral("could not be read");
    case srCreateError:
        return QStringLiteral("could not be written");
    case srNoOverwrite:
        break;
    }
    return QStringLiteral("kept");
}

}  // namespace

// The archive is left out by file identity through sameFileAs, not by comparing names. When the
// archive does not exist yet, archiveFile is empty and nothing is excluded.
std::vector<std::string> archiveFolderFiles(ZipFileSystem& files, const std::string& folder,
                                            const std::string& archive) {
    const std::optional<FileIdentity> archiveFile = files.regularFile(archive);
    std::string prefix = folder;
    // A separator is added only when it is missing: "/p" and "/p/" both give "/p/a.txt" for the
    // entry a.txt, and an empty folder leaves the names bare.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> found;
    for (const FolderEntry& entry : files.list(folder)) {
        // Entries with no file identity are skipped along with folders.
        if (entry.directory || !entry.file) continue;
        if (archiveFile && entry.file->sameFileAs(*archiveFile)) continue;
        found.push_back(prefix + entry.name);
    }
    return found;
}

// zipUi is declared before the two library objects, so it is already constructed when they are
// given it here.
TFormZip::TFormZip()
    : QWidget(nullptr, Qt::Window), LgZip1(linuxFileSystem(), zipUi), LgUnZip1(linuxFileSystem(), zipUi) {
    setObjectName(QStringLiteral("FormZip"));
    setWindowTitle(kCaption);

    Edit1 = new QLineEdit(this);
    Edit1->setMinimumWidth(360);
    const auto button = [this](const QString& caption, const QString& name, void (TFormZip::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    ButtonZip = button(QStringLiteral("Zip"), QStringLiteral("ButtonZip"), &TFormZip::ButtonZipClick);
    ButtonUnZip = button(QStringLiteral("UnZip"), QStringLiteral("ButtonUnZip"), &TFormZip::ButtonUnZipClick);
    OpenFile = button(QStringLiteral("..."), QStringLiteral("OpenFile"), &TFormZip::OpenFileClick);
    // The button is as wide as its three dots plus 24 pixels, so the edit spanning columns 0 to 2
    // takes the rest of the row.
    OpenFile->setFixedWidth(OpenFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    CheckBox1 = new QCheckBox(QStringLiteral("Use date"), this);
    // The date option starts hidden; CheckBox1Click shows the picker only while the box is
    // checked.
    CheckBox1->hide();
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormZip::CheckBox1Click);
    DateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimePicker1->hide();

    // Both action buttons share one cell: whichever is visible stands in the same place.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Edit1, 0, 0, 1, 3);
    grid->addWidget(OpenFile, 0, 3);
    grid->addWidget(ButtonZip, 1, 0);
    grid->addWidget(ButtonUnZip, 1, 0);
    grid->addWidget(CheckBox1, 1, 1);
    grid->addWidget(DateTimePicker1, 1, 2);
    // Column 2 takes the spare width, so the edit widens with the window while the buttons keep
    // their size.
    grid->setColumnStretch(2, 1);

    // DoAll is the state each pass starts from; extractProjectFilesFirst turns it off for its
    // first pass, and its Restore sets it back.
    LgZip1.DoAll = true;
    LgUnZip1.DoAll = true;
    LgZip1.OnTotalPercentDone = [this](TLgUnZip&, int percent) { showPercent(percent); };
    LgUnZip1.OnTotalPercentDone = [this](TLgUnZip&, int percent) { showPercent(percent); };
    // An entry the user chose to keep is no fault; every other one left out is named afterwards.
    LgUnZip1.OnBadCRC = [this](TLgUnZip& unzip, std::uint32_t, std::uint32_t, int index) {
        notExtracted_.append(QString::fromStdString(unzip.EntryFilename(index)) + QStringLiteral(": damaged in the archive"));
    };
    LgUnZip1.OnSkippingFile = [this](TLgUnZip& unzip, TSkipReason reason, const std::string& name, int) {
        if (reason == srNoOverwrite) return;
        QString line = QString::fromStdString(name) + ": " + skipReasonText(reason);
        // A write failure carries the library's reason when it has one, giving for example "a.rtf:
        // could not be written (reason)".
        if (reason == srCreateError && !unzip.CreateErrorReason.empty())
            line += " (" + QString::fromStdString(unzip.CreateErrorReason) + ")";
        notExtracted_.append(line);
    };

    // The size is settled first so that frameGeometry holds the final frame when centring: a
    // 1920×1080 screen and a 500×120 frame put the window at (710, 480).
    adjustSize();
    const QSize screen = screenSize();
    move((screen.width() - frameGeometry().width()) / 2, (screen.height() - frameGeometry().height()) / 2);
}

TFormZip::~TFormZip() = default;

void TFormZip::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

// Resets the path to the project's default archive each time it runs, over whatever was typed.
// ProjectDir is joined without a separator, so it must end in one. mkdir makes one level and
// leaves an existing folder as it is.
void TFormZip::FormActivate() {
    if (!FormDiziv) return;
    Edit1->setText(FormDiziv->ProjectDir + QStringLiteral("archives/archive001.zip"));
    QDir().mkdir(FormDiziv->ProjectDir + QStringLiteral("archives"));
}

void TFormZip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // On losing activation, the window notes whether the loss was to its own file box; only
        // then does the next activation keep the edit's text.
        if (!isActiveWindow()) {
            lostToChooser_ = choosingFile_;
        } else if (lostToChooser_) {
            // Back from its own file box: the path chosen there stays.
            lostToChooser_ = false;
        } else if (!passRunning_) {
            // Any other return to the window resets the path, but not during a pass, when the
            // library's boxes take the focus and give it back.
            FormActivate();
        }
    }
    QWidget::changeEvent(event);
}

void TFormZip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !passRunning_) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormZip::OpenFileClick() {
    QString chosen;
    {
        // The flag is up only while the box is open, so changeEvent recognises the deactivation
        // the box causes.
        const FlagUp choosing(choosingFile_);
        chosen = dialogs().openFileName(QFileInfo(Edit1->text()).absolutePath(), QString());
    }
    // An empty answer means the box was cancelled, and the typed path stays.
    if (!chosen.isEmpty()) Edit1->setText(chosen);
}

void TFormZip::CheckBox1Click() { DateTimePicker1->setVisible(CheckBox1->isChecked()); }

void TFormZip::cancelPass() {
    // runPass clears both flags when it starts, so a request made between passes does not stop the
    // next one.
    LgZip1.CancelRequested = true;
    LgUnZip1.CancelRequested = true;
}

// A percent of 42 gives "Zip & UnZip form 42%".
void TFormZip::showPercent(int percent) { setWindowTitle(QStringLiteral("%1 %2%").arg(kCaption).arg(percent)); }

template <typename Pass>
void TFormZip::runPass(Pass&& pass) {
    // running is declared before restore, so restore's destructor runs first: the controls come
    // back and the caption resets while passRunning_ is still true, and the flag drops last.
    const FlagUp running(passRunning_);
    const QList<QWidget*> controls{ButtonZip, ButtonUnZip, OpenFile, Edit1};
    for (QWidget* control : controls) control->setEnabled(false);
    zipUi.setBusyCursor(true);
    LgZip1.CancelRequested = false;
    LgUnZip1.CancelRequested = false;
    // Undoes the setup on every exit from pass, a raise included. The cursor is turned off through
    // DialogsZipUi, which passes on only changes.
    struct Restore {
        TFormZip* window;
        QList<QWidget*> controls;
        ~Restore() {
            window->zipUi.setBusyCursor(false);
            for (QWidget* control : controls) control->setEnabled(true);
            window->setWindowTitle(kCaption);
        }
    } restore{this, controls};
    pass();
}

void TFormZip::ButtonZipClick() {
    if (!FormDiziv) return;
    const QString archive = Edit1->text();
    // Either separator counts: for "p/archives/a.zip" the folder "p/archives/" is made, and a bare
    // name makes none. mkdir makes one level only.
    const int slash = std::max(archive.lastIndexOf(QLatin1Char('/')), archive.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) QDir().mkdir(archive.left(slash + 1));
    // The archive holds what the user sees: the main window writes what it holds first.
    FormDiziv->writeHeldWork();
    // Only this pack's files: names listed for another project before must not go into this archive.
    LgZip1.FilesList = archiveFolderFiles(linuxFileSystem(), FormDiziv->ProjectDir.toStdString(), archive.toStdString());
    // Counted before the pass, so the message gives the number of files listed for the archive.
    const int count = static_cast<int>(LgZip1.FilesList.size());
    runPass([&] {
        LgZip1.SetZipName(archive.toStdString());
        LgZip1.Zip();
    });
    dialogs().showMessage(QStringLiteral("Added %1 files").arg(count));
}

int TFormZip::extractProjectFilesFirst() {
    // The archive is opened only to read its entry names, and it is closed again before any
    // extraction.
    LgUnZip1.OpenZip();
    std::set<std::string> first;
    // The disks of a set are asked for once, in their order: a set is extracted in one pass.
    if (LgUnZip1.MultiMode() == mmNone) {
        for (int i = 0; i < LgUnZip1.Count(); ++i) {
            const std::string name = LgUnZip1.Entry(i).fullName();
            if (workspace::extractedBeforeNodeFiles(QString::fromStdString(name))) first.insert(name);
        }
    }
    LgUnZip1.CloseZip();
    // When no entry or every entry belongs first, the order cannot matter, and one plain pass
    // extracts everything.
    if (first.empty() || first.size() == static_cast<std::size_t>(LgUnZip1.Count())) return LgUnZip1.UnZip();
    // Puts the library back to whole-archive extraction however this returns. OnStartUnZip
    // captures the local set by reference and must not outlive it.
    struct Restore {
        TLgUnZip& unzip;
        ~Restore() {
            unzip.DoAll = true;
            unzip.FilesList.clear();
            unzip.OnStartUnZip = nullptr;
        }
    } restore{LgUnZip1};
    // First pass: only the listed project files.
    LgUnZip1.DoAll = false;
    LgUnZip1.FilesList.assign(first.begin(), first.end());
    int extracted = LgUnZip1.UnZip();
    LgUnZip1.DoAll = true;
    LgUnZip1.FilesList.clear();
    // Second pass: all entries again, with those already extracted skipped by name. With 10
    // entries of which 2 come first, the passes give 2 and 8, 10 in all when nothing fails.
    LgUnZip1.OnStartUnZip = [&first](TLgUnZip& unzip, int index, std::string&, bool& skip) {
        skip = first.count(unzip.Entry(index).fullName()) > 0;
    };
    extracted += LgUnZip1.UnZip();
    return extracted;
}

void TFormZip::ButtonUnZipClick() {
    if (!FormDiziv) return;
    const QString archive = Edit1->text();
    // A path that is not an existing file ends the click without a message.
    if (!QFileInfo(archive).isFile()) return;
    // The replace questions are about what the user sees: the main window writes what it holds.
    FormDiziv->writeHeldWork();
    int extracted = 0;
    // Cleared before the pass, so the callbacks fill it for this extraction only.
    notExtracted_.clear();
    runPass([&] {
        LgUnZip1.SetZipName(archive.toStdString());
        LgUnZip1.SetDestDir(FormDiziv->ProjectDir.toStdString());
        extracted = extractProjectFilesFirst();
    });
    // The editor is closed and the tree reloaded only when something came out of the archive.
    if (extracted > 0) {
        // Nothing held in memory may be written over a restored file.
        FormDiziv->closeEditorUnsaved();
        FormDiziv->LoadMenue();
    }
    QString message = QStringLiteral("Extracted %1 files").arg(extracted);
    // For example: "Extracted 3 files", a blank line, "Not extracted:", then one line for each
    // entry left out.
    if (!notExtracted_.isEmpty()) message += "\n\nNot extracted:\n" + notExtracted_.join(QLatin1Char('\n'));
    dialogs().showMessage(message);
}
