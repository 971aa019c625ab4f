#pragma once
// Message, confirmation and file boxes of the program. The program uses the real boxes;
// tests put a scripted fake in their place, so that no test waits on a modal box.

#include <QString>
#include <QStringList>

#include "platform/ObjectDialogs.h"

class QColor;
class QFont;
class QPrinter;
class QWidget;

class Dialogs {
public:
    enum class Buttons { YesNo, OkCancel };
    enum class Answer { Yes, No, Cancel };

    virtual ~Dialogs() = default;
    virtual void showMessage(const QString& text) = 0;
    // True for Yes or OK.
    virtual bool confirm(const QString& text, Buttons buttons) = 0;
    // The chosen file's full path, or empty when the user cancels. The filter is the platform's:
    // "description|patterns|description|patterns", patterns separated by ";".
    virtual QString openFileName(const QString& folder, const QString& filter) = 0;
    // A warning with an OK button only.
    virtual void showWarning(const QString& text) = 0;
    // A confirmation with Yes, No and Cancel.
    virtual Answer askYesNoCancel(const QString& text) = 0;
    // The name to save under, or empty when the user cancels.
    virtual QString saveFileName(const QString& folder, const QString& filter) = 0;
    // The font box starting at `font` and `color` (invalid for the text's automatic colour);
    // true with the chosen font in `font` on OK, and in `color` the colour the user picked,
    // left as it came unless the user picked another.
    virtual bool chooseFont(QFont& font, QColor& color) = 0;
    // The print box for `printer`; true when the user confirms.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // A folder box starting at `folder`; the chosen folder, or empty when the user cancels.
    virtual QString chooseFolder(const QString& folder) = 0;
    // A box with a caption of its own and the error icon.
    virtual void showError(const QString& caption, const QString& text) = 0;
    // The insert-object box, starting from `choice`; true with the user's choice in it on OK.
    virtual bool insertObject(InsertObjectChoice& choice) = 0;
    // The object-properties box; true when it ended with OK.
    virtual bool objectProperties(const ObjectPropertiesRequest& request) = 0;
};

// The service in use; the program's boxes unless a test has set its own.
Dialogs& dialogs();
// Sets the service in use (nullptr restores the program's boxes); the caller keeps ownership.
void setDialogs(Dialogs* service);
// While the program ends unattended (a termination signal) no box is shown, whatever service
// is set: every message goes to standard error, every question is answered as changing
// nothing (No, Cancel, no file, no choice) and written there with that answer. Turning it on
// cancels the modal boxes open at that moment; they close once their event loop turns again.
void setUnattended(bool unattended);
bool isUnattended();
// A line on standard error, "Ledgrove: " first: what a program ending unattended tells, and
// what went wrong in work the user did not ask for and no box should interrupt (a background
// copy that failed).
void tellStandardError(const QString& text);

class QtDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    bool confirm(const QString& text, Buttons buttons) override;
    QString openFileName(const QString& folder, const QString& filter) override;
    void showWarning(const QString& text) override;
    Answer askYesNoCancel(const QString& text) override;
    QString saveFileName(const QString& folder, const QString& filter) override;
    bool chooseFont(QFont& font, QColor& color) override;
    bool choosePrinter(QPrinter& printer) override;
    QString chooseFolder(const QString& folder) override;
    void showError(const QString& caption, const QString& text) override;
    bool insertObject(InsertObjectChoice& choice) override;
    bool objectProperties(const ObjectPropertiesRequest& request) override;
};

// A filter "Rich Text Files (*.RTF)|*.RTF|..." in Qt's form: each description as written, then
// its patterns in parentheses, which Qt reads and hides. The patterns match without regard to
// case, as names do on the platform the filters were written for, and "*.*" is every file. A
// filter without "|" is taken as Qt's already.
QString qtFileFilter(const QString& filter);
