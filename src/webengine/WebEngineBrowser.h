#pragma once
// The program's browser on Qt WebEngine. Saved pages come from anywhere, so a page's script
// may not read other local files. The engine's own right-click menu never shows: a right
// click goes to the program's menu instead and never reaches the page.

#include "platform/Browser.h"

#include <QWebEngineView>

class QWebEngineLoadingInfo;

class WebEngineBrowser : public QWebEngineView, public Browser {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent);
    void navigate(const QString& target) override;
    QUrl url() const override { return QWebEngineView::url(); }
    QWidget* view() override { return this; }
    void stop() override;
    void selectedText(std::function<void(const QString&)> done) override;
    void links(std::function<void(const QStringList&)> done) override;
    void elements(const QString& tag, std::function<void(const QList<BrowserElement>&)> done) override;
    void setElementText(const QString& tag, qsizetype index, const QString& text) override;
    void saveSource(const QString& file, qint64 maxBytes, std::function<void(const SavedSource&)> done) override;
    void setPopupMenu(QMenu* menu) override { menu_ = menu; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void renderProcessTerminated(int status);
    void finish(const NavigationResult& result);

    // A navigation of ours is under way: its end is reported once.
    bool awaited_ = false;
    // Its start has been seen; an end before that belongs to a page given up for it.
    bool started_ = false;
    QMenu* menu_ = nullptr;
};

// Makes every browser created from now on a web-engine browser.
void useWebEngineBrowsers();
