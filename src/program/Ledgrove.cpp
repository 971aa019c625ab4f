// The program block: splash window, the windows in their order, the message loop, and the
// windows destroyed in reverse order with the main window's shut-down save last.

#include "windows/main/OnStart.h"
#include "windows/main/ProgramWindows.h"
#include "windows/main/UnitDiziv.h"
#include "components/ComponentUnits.h"
#include "platform/ExceptionGuard.h"
#include "webengine/WebEngineBrowser.h"
#include "platform/TerminationSignal.h"
#include "platform/WindowRegistry.h"

int main(int argc, char** argv) {
    catchTermination();
    prepareWebEngine();
    GuardedApplication app(argc, argv);
    useWebEngineBrowsers();
    app.setApplicationName(QStringLiteral("Ledgrove"));
    app.setQuitOnLastWindowClosed(false);
    initializeComponentUnits();
    // Until the windows stand, a signal ends the program where it is: a question asked while
    // they are made (the project lock's) waits for nobody.
    endAtOnceOnTermination(&app);

    auto* splash = new TSplashForm();
    SplashForm = splash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    int result = 0;
    {
        WindowRegistry windows;
        try {
            createProgramWindows(windows, TFormDiziv::StartOptions::fromApplication());
        } catch (const std::exception& error) {
            showException(error);
            return 1;
        }
        // exit(), not quit(): quit() first asks every window to close, and the splash refuses
        // while its timer runs, which would keep the program alive.
        QObject::connect(FormDiziv, &TFormDiziv::closed, &app, [] { QCoreApplication::exit(0); });
        endOnTermination(FormDiziv, [] { FormDiziv->endUnattended(); });
        FormDiziv->show();
        result = app.exec();
    }
    delete splash;
    SplashForm = nullptr;
    return result;
}
