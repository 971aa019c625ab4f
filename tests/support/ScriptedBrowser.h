#pragma once
// A browser whose page a test scripts: every question is answered at once from its fields,
// and the test reports progress and completion when it likes.

#include "platform/Browser.h"
#include "textfiles/Files.h"

#include <QMenu>

#include <tuple>

class ScriptedBrowser : public QWidget, public Browser {
public:
    explicit ScriptedBrowser(QWidget* parent) : QWidget(parent) {}

    QStringList navigations;  // every target navigated to, in order
    int stops = 0;
    QString selection;
    QStringList linkList;
    QList<BrowserElement> elementList;
    QList<std::tuple<QString, qsizetype, QString>> textsSet;  // tag, index, text
    QByteArray source;  // what a fetch keeps and saveSource writes
    QString charset = QStringLiteral("utf-8");
    SavedSource::Result saveResult = SavedSource::Saved;

    void navigate(const QString& target) override {
        navigations.append(target);
        url_ = browserUrl(target);
    }
    QUrl url() const override { return url_; }
    QWidget* view() override { return this; }
    void stop() override { ++stops; }
    void selectedText(std::function<void(const QString&)> done) override { done(selection); }
    void links(std::function<void(const QStringList&)> done) override { done(linkList); }
    void elements(const QString& tag, std::function<void(const QList<BrowserElement>&)> done) override {
        QList<BrowserElement> found;
        for (const BrowserElement& element : elementList)
            if (element.tag.compare(tag, Qt::CaseInsensitive) == 0) found.append(element);
        done(found);
    }
    void setElementText(const QString& tag, qsizetype index, const QString& text) override { textsSet.append({tag, index, text}); }
    void fetch(const QString& address, qint64 maxBytes) override {
        navigate(address);
        maxBytes_ = maxBytes;
    }
    void saveSource(const QString& file, std::function<void(const SavedSource&)> done) override {
        if (saveResult != SavedSource::Saved) return done({saveResult, {}, {}});
        if (source.size() > maxBytes_) return done({SavedSource::TooLarge, {}, {}});
        QString reason;
        if (!textfiles::writeFileAtomically(file, source, &reason)) return done({SavedSource::Failed, {}, reason});
        done({SavedSource::Saved, charset, {}});
    }
    void setPopupMenu(QMenu* menu) override { menu_ = menu; }
    QMenu* popupMenu() const { return menu_; }

    // What the engine would report.
    void progress(int percent) { reportProgress(percent); }
    void complete(const NavigationResult& result) { reportCompleted(result); }
    // The page came with this source from the last address navigated to.
    void serve(const QByteArray& bytes, int status = 200) {
        source = bytes;
        complete({status < 400, status, url_});
    }

private:
    QUrl url_;
    QMenu* menu_ = nullptr;
    qint64 maxBytes_ = 0;
};

// Makes every browser created while it lives a scripted one, and keeps them in order.
class ScriptedBrowsers {
public:
    ScriptedBrowsers() {
        setBrowserFactory([this](QWidget* parent) {
            auto* browser = new ScriptedBrowser(parent);
            made.append(browser);
            return browser;
        });
    }
    ~ScriptedBrowsers() { setBrowserFactory(nullptr); }
    QList<ScriptedBrowser*> made;
};
