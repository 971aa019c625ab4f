#pragma once

#include <QWidget>

class TFormM : public QWidget {
    Q_OBJECT
public:
    TFormM();

    // The folder whose download pages "Prepare list" queues.
    QString DownloadDir;
    // "Prepare list": queues the download pages of `DownloadDir`.
    void B_PrepareClick();
};

extern TFormM* FormM;
