#pragma once
// The browser control: a view that shows a page given by a local path or an address. The
// program makes web-engine browsers; until it chooses them (and in tests of the windows)
// windows get blank browsers that show nothing, keep the address they were sent to and
// answer every question about the page with nothing.
//
// The engine answers questions about its page later, so every query takes a callback; a
// browser that is destroyed first never calls it.

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QMenu;

// How the navigation a browser was sent on ended.
struct NavigationResult {
    bool ok = false;     // the page came whole: no load error, no HTTP error status, no crash
    int httpStatus = 0;  // 0 when no response came
    QUrl finalUrl;       // the address after redirects
};

// One element of the page: its tag name in capitals, its displayed text and, for a link, its
// address.
struct BrowserElement {
    QString tag;
    QString text;
    QString address;
    bool operator==(const BrowserElement&) const = default;
};

struct SavedSource {
    enum Result { Saved, Failed, TooLarge } result = Failed;
    QString charset;  // the charset the page was read in, when saved
    QString reason;   // the system's reason, when the file could not be written
};

class Browser {
public:
    virtual ~Browser() = default;
    // Shows the page at a local path (as a file URL) or an address. No script of a page runs;
    // a saved page shows with the files of its own folder and its "_files" folder and the
    // pictures and styles it names on the web, and reaches nothing else. When the page shown
    // before hangs, its renderer is ended and the page navigated to shows all the same.
    virtual void navigate(const QString& target) = 0;
    // The address last navigated to.
    virtual QUrl url() const = 0;
    // The widget that shows the page; it owns the browser, so both go with its parent.
    virtual QWidget* view() = 0;
    // Stops loading; the stopped navigation reports no completion.
    virtual void stop() = 0;

    // The load progress of the page, 0 to 100, as it changes.
    void onProgress(std::function<void(int)> handler) { progress_ = std::move(handler); }
    // Once for each navigation `navigate` started, when its top-level page has come or failed.
    // A stop, a navigation given up for a newer one, "about:blank" and a frame's load report
    // nothing.
    void onCompleted(std::function<void(const NavigationResult&)> handler) { completed_ = std::move(handler); }

    // The selected text of the page, empty when nothing is selected.
    virtual void selectedText(std::function<void(const QString&)> done) = 0;
    // The addresses of the page's links, absolute, in document order.
    virtual void links(std::function<void(const QStringList&)> done) = 0;
    // The page's elements with this tag name, in document order.
    virtual void elements(const QString& tag, std::function<void(const QList<BrowserElement>&)> done) = 0;
    // Changes the displayed text of the element at `index` of that walk (the page only).
    virtual void setElementText(const QString& tag, qsizetype index, const QString& text) = 0;
    // Loads a web address to keep its page: the document is fetched with one request and kept
    // as the server sent it, byte for byte, and the view shows those very bytes, so what is
    // kept is what was shown. Its end is reported as a navigation's is, as soon as the
    // document has come whole: what the view then loads for it (pictures, styles) holds
    // nothing up. A document larger than `maxBytes` is neither kept nor shown.
    virtual void fetch(const QString& address, qint64 maxBytes) = 0;
    // Writes the document the last `fetch` kept into `file`; Failed when none is kept (a page
    // that `navigate` showed never is). The charset is the one the view read the document
    // in; the served one when the view cannot tell within a few seconds.
    virtual void saveSource(const QString& file, std::function<void(const SavedSource&)> done) = 0;
    // The menu a right click on the page pops up in place of the engine's own; none: no menu.
    virtual void setPopupMenu(QMenu* menu) = 0;

protected:
    void reportProgress(int percent) const {
        if (progress_) progress_(percent);
    }
    void reportCompleted(const NavigationResult& result) const {
        if (completed_) completed_(result);
    }

private:
    std::function<void(int)> progress_;
    std::function<void(const NavigationResult&)> completed_;
};

// A target with a scheme ("http://...") is an address; anything else a local path.
QUrl browserUrl(const QString& target);

using BrowserFactory = std::function<Browser*(QWidget* parent)>;
// A new browser in `parent`, of the kind the program chose.
Browser* createBrowser(QWidget* parent);
// Chooses the kind of browser windows get (nullptr restores blank browsers).
void setBrowserFactory(BrowserFactory factory);

// Sets the process up for the web engine; runs before the application object exists. As
// root the engine's sandbox cannot start, and without a display it has no GPU.
void prepareWebEngine();

class BlankBrowser : public QWidget, public Browser {
    Q_OBJECT
public:
    explicit BlankBrowser(QWidget* parent) : QWidget(parent) {}
    void navigate(const QString& target) override { url_ = browserUrl(target); }
    QUrl url() const override { return url_; }
    QWidget* view() override { return this; }
    void stop() override {}
    void selectedText(std::function<void(const QString&)> done) override { done({}); }
    void links(std::function<void(const QStringList&)> done) override { done({}); }
    void elements(const QString&, std::function<void(const QList<BrowserElement>&)> done) override { done({}); }
    void setElementText(const QString&, qsizetype, const QString&) override {}
    void fetch(const QString& address, qint64) override { navigate(address); }
    void saveSource(const QString&, std::function<void(const SavedSource&)> done) override { done({}); }
    void setPopupMenu(QMenu* menu) override { menu_ = menu; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl url_;
    QMenu* menu_ = nullptr;
};
