#pragma once
// Starting outside programs. The Windows program names the program asks for map to
// programs installed here; "open" hands a file or address to the desktop's own choice.

#include <QString>
#include <QStringList>
#include <QUrl>

class Launcher {
public:
    virtual ~Launcher() = default;
    // A command line as the program gives it: a program name, then one blank and a path,
    // or the name alone ("notepad.exe C:/x.txt", "calc.exe").
    virtual void startProgram(const QString& commandLine) = 0;
    // The shell verb "open" on a file path or an address.
    virtual void shellOpen(const QString& target) = 0;
    // Hands an address to the desktop's program for its scheme, exactly as it is (no guess at
    // what a typed address means).
    virtual void openAddress(const QUrl& address) = 0;
    // A command line the user gave: split as a shell would split it, but started without one,
    // and not waited for.
    void startCommandLine(const QString& commandLine);
    virtual void startProcess(const QString& program, const QStringList& arguments) = 0;
    // The word processor on a document: LibreOffice Writer when installed, else "open".
    virtual void openInWordProcessor(const QString& document) = 0;
    // The name of the program "open" hands addresses of this scheme to ("mailto" ->
    // "Thunderbird Mail"); empty when the desktop names none.
    virtual QString schemeProgram(const QString& scheme) = 0;
};

Launcher& launcher();
// Sets the launcher in use (nullptr restores the real one); the caller keeps ownership.
void setLauncher(Launcher* service);

class DesktopLauncher : public Launcher {
public:
    void startProgram(const QString& commandLine) override;
    void shellOpen(const QString& target) override;
    void openAddress(const QUrl& address) override;
    void startProcess(const QString& program, const QStringList& arguments) override;
    void openInWordProcessor(const QString& document) override;
    QString schemeProgram(const QString& scheme) override;
};

// The desktop's program for a scheme as its association files name it: the first desktop entry
// that "[Default Applications]" of the mimeapps.list files in `configFolders`, then in the
// "applications" folders of `dataFolders`, names for "x-scheme-handler/<scheme>", else the
// first their mimeinfo.cache lists; its "Name". Empty when none is installed.
QString schemeProgramIn(const QString& scheme, const QStringList& configFolders, const QStringList& dataFolders);
