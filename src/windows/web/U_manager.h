#pragma once
// The download manager: the download pages of the project folder as a queue, fetched by three
// slots side by side, each a hidden browser that loads one page, hands its source to the page
// merge and takes the next. A timer ends the run once the queue is empty and rebuilds the tree.

#include "platform/Browser.h"

#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class TFormM : public QWidget {
    Q_OBJECT
public:
    TFormM();
    ~TFormM() override;
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    // The queue: page files and their addresses, entry k of one with entry k of the other.
    QListWidget* LB_files;
    QListWidget* LB_URLs;
    QWidget* PanelControl;
    QAction* NStop1;
    // Ends the run every 60 s once the queue is empty.
    QTimer* Timer1;

    // The folder whose download pages "Prepare list" queues.
    QString DownloadDir;

    // "Prepare list": queues the download pages of the project folder.
    void B_PrepareClick();
    // Start slot 1, 2 or 3 with the queue's head ("Load 1" to "Load 3").
    void Download_1() { startSlot(slots_[0]); }
    void Download_2() { startSlot(slots_[1]); }
    void Download_3() { startSlot(slots_[2]); }
    void StartDownloadClick();
    void OneStepClick();
    void StopDownloadClick();
    void DeleteFromDownloadClick();
    void DeleteTaskFileClick();
    void ShowKategoryFormClick();
    void LB_filesClick();
    void Timer1Timer();
    // Appends the error line to the page, when it exists.
    void WriteError(const QString& fileName, const QString& message);
    // Another project is opened: the queue's paths belong to the old one.
    void EmptyQueue();

    // Slot 1, 2 or 3's browser, for the windows' tests.
    Browser* slotBrowser(int number) const { return slots_[number - 1].browser; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct DownloadSlot {
        int number = 0;
        Browser* browser = nullptr;
        QProgressBar* bar = nullptr;
        QCheckBox* use = nullptr;
        QString SlotURL;
        QString SlotPageFile;
        QString SlotTempName;
        bool loading = false;
    };

    void buildSlot(DownloadSlot& slot, QWidget* browsers);
    void startSlot(DownloadSlot& slot);
    void stopSlot(DownloadSlot& slot);
    void showSlot(const DownloadSlot& slot);
    void startRun();
    void DocumentComplete(DownloadSlot& slot, const NavigationResult& result);
    void mergeSource(const DownloadSlot& slot, const QString& tempFile, const QString& charset, const QUrl& finalUrl);
    QString dateLine(const DownloadSlot& slot) const;
    void closeCategoryWindow();

    std::array<DownloadSlot, 3> slots_;
};

extern TFormM* FormM;
