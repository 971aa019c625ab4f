#pragma once
// Message, confirmation and file boxes of the program. The program uses the real boxes;
// tests put a scripted fake in their place, so that no test waits on a modal box.

#include <QString>
#include <QStringList>

class QWidget;

class Dialogs {
public:
    enum class Buttons { YesNo, OkCancel };

    virtual ~Dialogs() = default;
    virtual void showMessage(const QString& text) = 0;
    // True for Yes or OK.
    virtual bool confirm(const QString& text, Buttons buttons) = 0;
    // The chosen file's full path, or empty when the user cancels.
    virtual QString openFileName(const QString& folder, const QString& filter) = 0;
};

// The service in use; the program's boxes unless a test has set its own.
Dialogs& dialogs();
// Sets the service in use (nullptr restores the program's boxes); the caller keeps ownership.
void setDialogs(Dialogs* service);

class QtDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    bool confirm(const QString& text, Buttons buttons) override;
    QString openFileName(const QString& folder, const QString& filter) override;
};
