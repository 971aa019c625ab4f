/*
 * Web-engine browser views whose local pages may read neither file URLs nor remote URLs;
 * useWebEngineBrowsers installs them as the browser factory.
 */
#include "platform/webengine/WebEngineBrowser.h"

#include <QWebEngineSettings>

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : QWebEngineView(parent) {
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

// browserUrl turns the target into the URL that is loaded.
void WebEngineBrowser::navigate(const QString& target) { load(browserUrl(target)); }

void useWebEngineBrowsers() {
    setBrowserFactory([](QWidget* parent) { return new WebEngineBrowser(parent); });
}
