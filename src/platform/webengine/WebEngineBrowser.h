#pragma once
// The program's browser on Qt WebEngine. Saved pages come from anywhere, so a page's script
// may not read other local files.

#include "platform/Browser.h"

#include <QWebEngineView>

class WebEngineBrowser : public QWebEngineView, public Browser {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent);
    void navigate(const QString& target) override;
    QUrl url() const override { return QWebEngineView::url(); }
    QWidget* view() override { return this; }
};

// Makes every browser created from now on a web-engine browser.
void useWebEngineBrowsers();
