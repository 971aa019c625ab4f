#include "webengine/WebEngineBrowser.h"

#include <QChildEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMenu>
#include <QMouseEvent>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Chromium's code for a load that was cancelled, by a stop or by a newer navigation.
constexpr int kAbortedLoad = -3;

QString jsString(const QString& text) {
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
}

// A page whose scripts show their boxes only while its browser allows them.
class ScriptDialogPage : public QWebEnginePage {
public:
    ScriptDialogPage(const Browser& browser, QObject* parent) : QWebEnginePage(parent), browser_(browser) {}

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override {
        if (browser_.scriptDialogs()) QWebEnginePage::javaScriptAlert(origin, message);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override {
        return browser_.scriptDialogs() && QWebEnginePage::javaScriptConfirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue, QString* result) override {
        return browser_.scriptDialogs() && QWebEnginePage::javaScriptPrompt(origin, message, defaultValue, result);
    }

private:
    const Browser& browser_;
};

}  // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : QWebEngineView(parent) {
    setPage(new ScriptDialogPage(*this, this));
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWebEngineView::loadProgress, this, [this](int percent) { reportProgress(percent); });
    connect(page(), &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::loadingChanged);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { renderProcessTerminated(status); });
}

void WebEngineBrowser::navigate(const QString& target) {
    const QUrl url = browserUrl(target);
    awaited_ = url != QUrl(QStringLiteral("about:blank"));
    started_ = false;
    load(url);
}

void WebEngineBrowser::stop() {
    awaited_ = false;
    QWebEngineView::stop();
}

void WebEngineBrowser::loadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        started_ = true;
        return;
    }
    if (!awaited_ || !started_ || info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) return;
    if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain && info.errorCode() == kAbortedLoad) return;
    NavigationResult result;
    result.finalUrl = page()->url();
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) result.httpStatus = info.errorCode();
    result.ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage() && result.httpStatus < 400;
    finish(result);
}

void WebEngineBrowser::renderProcessTerminated(int status) {
    if (!awaited_ || status == QWebEnginePage::NormalTerminationStatus) return;
    finish({false, 0, page()->url()});
}

void WebEngineBrowser::finish(const NavigationResult& result) {
    awaited_ = false;
    reportCompleted(result);
}

void WebEngineBrowser::selectedText(std::function<void(const QString&)> done) { done(page()->selectedText()); }

void WebEngineBrowser::links(std::function<void(const QStringList&)> done) {
    page()->runJavaScript(QStringLiteral("Array.from(document.links, a => a.href)"),
                          [done](const QVariant& result) { done(result.toStringList()); });
}

void WebEngineBrowser::elements(const QString& tag, std::function<void(const QList<BrowserElement>&)> done) {
    const QString script = "Array.from(document.getElementsByTagName(" + jsString(tag) +
                           "), e => [e.tagName, e.innerText, e.href === undefined ? '' : String(e.href)])";
    page()->runJavaScript(script, [done](const QVariant& result) {
        QList<BrowserElement> found;
        for (const QVariant& item : result.toList()) {
            const QVariantList fields = item.toList();
            if (fields.size() == 3) found.append({fields[0].toString(), fields[1].toString(), fields[2].toString()});
        }
        done(found);
    });
}

void WebEngineBrowser::setElementText(const QString& tag, qsizetype index, const QString& text) {
    page()->runJavaScript("(e => { if (e) e.innerText = " + jsString(text) + "; })(document.getElementsByTagName(" +
                          jsString(tag) + ")[" + QString::number(index) + "])");
}

void WebEngineBrowser::saveSource(const QString& file, qint64 maxBytes, std::function<void(const SavedSource&)> done) {
    // The engine gives a saved page an ".html" name unless it has one.
    const QString written = file.endsWith(QLatin1String(".html")) ? file : file + QLatin1String(".html");
    QFile::remove(written);
    QWebEngineProfile* profile = page()->profile();
    auto* watch = new QObject(this);
    connect(profile, &QWebEngineProfile::downloadRequested, watch, [=, this](QWebEngineDownloadRequest* request) {
        if (request->page() != page() || !request->isSavePageDownload()) return;
        request->accept();
        connect(request, &QWebEngineDownloadRequest::stateChanged, watch,
                [=, this](QWebEngineDownloadRequest::DownloadState state) {
                    if (state == QWebEngineDownloadRequest::DownloadRequested ||
                        state == QWebEngineDownloadRequest::DownloadInProgress)
                        return;
                    watch->deleteLater();
                    if (state != QWebEngineDownloadRequest::DownloadCompleted) return done({});
                    if (written != file) {
                        QFile::remove(file);
                        if (!QFile::rename(written, file)) return done({});
                    }
                    if (QFileInfo(file).size() > maxBytes) {
                        QFile::remove(file);
                        return done({SavedSource::TooLarge, {}});
                    }
                    page()->runJavaScript(QStringLiteral("document.characterSet"), [done](const QVariant& charset) {
                        done({SavedSource::Saved, charset.toString()});
                    });
                });
    });
    page()->save(written, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

bool WebEngineBrowser::event(QEvent* event) {
    // The engine draws into a child widget it makes later; the right button is taken there.
    if (event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool WebEngineBrowser::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) break;
        if (event->type() == QEvent::MouseButtonRelease && menu_) menu_->popup(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void useWebEngineBrowsers() {
    setBrowserFactory([](QWidget* parent) { return new WebEngineBrowser(parent); });
}
