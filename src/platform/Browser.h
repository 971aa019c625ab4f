#pragma once
// The browser control: a view that shows a page given by a local path or an address. The
// program makes web-engine browsers; until it chooses them (and in tests of the windows)
// windows get blank browsers that show nothing and keep the address they were sent to.

#include <QUrl>
#include <QWidget>

#include <functional>

class Browser {
public:
    virtual ~Browser() = default;
    // Shows the page at a local path (as a file URL) or an address.
    virtual void navigate(const QString& target) = 0;
    // The address last navigated to.
    virtual QUrl url() const = 0;
    // The widget that shows the page; it owns the browser, so both go with its parent.
    virtual QWidget* view() = 0;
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

private:
    QUrl url_;
};
