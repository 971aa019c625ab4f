#include "webengine/WebEngineBrowser.h"

#include "textfiles/Files.h"

#include <QBuffer>
#include <QChildEvent>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Chromium's code for a load that was cancelled, by a stop or by a newer navigation.
constexpr int kAbortedLoad = -3;

// The program's own addresses, under which a kept document too large for a data address is
// shown. What they show reaches nothing else: its origin is opaque.
constexpr char kKeptScheme[] = "ledgrove-kept";

// The engine shows a document from memory as a data address: "data:", the type, "," and the
// bytes percent-encoded, at most 2 MB less 30 bytes in all.
constexpr qsizetype kMaxDataAddress = 2 * 1024 * 1024 - 30;

qsizetype dataAddressSize(const QByteArray& type, const QByteArray& bytes) {
    qsizetype size = 6 + type.size();
    for (const char ch : bytes) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                           ch == '.' || ch == '_' || ch == '~';
        size += plain ? 1 : 3;
    }
    return size;
}

// The type a kept document is shown as: the served one when the engine shows that kind of
// text (the charset it names included); anything else the engine would offer to save instead,
// so its bytes show as plain text.
QByteArray shownType(const QByteArray& served) {
    const QByteArray kind = served.split(';').first().trimmed().toLower();
    if (kind.isEmpty()) return "text/html";
    if (kind.startsWith("text/") || kind.endsWith("/xml") || kind.endsWith("+xml") || kind == "application/json") return served;
    return "text/plain";
}

// Serves each kept document once, under the name its browser gave it.
class KeptPages : public QWebEngineUrlSchemeHandler {
public:
    explicit KeptPages(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}
    void put(const QString& name, const QByteArray& type, const QByteArray& bytes) { pages_.insert(name, {type, bytes}); }
    void remove(const QString& name) { pages_.remove(name); }
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const auto found = pages_.find(job->requestUrl().path());
        if (found == pages_.end()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        auto* body = new QBuffer(job);
        body->setData(found->second);
        body->open(QIODevice::ReadOnly);
        job->reply(found->first, body);
        pages_.erase(found);
    }

private:
    QHash<QString, std::pair<QByteArray, QByteArray>> pages_;  // type and bytes
};

KeptPages& keptPages(QWebEngineProfile* profile) {
    // Only this unit installs a handler for the scheme.
    if (const QWebEngineUrlSchemeHandler* installed = profile->urlSchemeHandler(kKeptScheme))
        return *static_cast<KeptPages*>(const_cast<QWebEngineUrlSchemeHandler*>(installed));
    auto* pages = new KeptPages(profile);
    profile->installUrlSchemeHandler(kKeptScheme, pages);
    return *pages;
}

bool isWebScheme(const QUrl& url) { return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"); }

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

WebEngineBrowser::~WebEngineBrowser() {
    dropFetch();
    forgetKept();
}

void WebEngineBrowser::navigate(const QString& target) {
    dropFetch();
    forgetKept();
    const QUrl url = browserUrl(target);
    awaited_ = url != QUrl(QStringLiteral("about:blank"));
    started_ = false;
    load(url);
}

void WebEngineBrowser::stop() {
    dropFetch();
    awaited_ = false;
    QWebEngineView::stop();
}

void WebEngineBrowser::fetch(const QString& address, qint64 maxBytes) {
    dropFetch();
    forgetKept();
    QWebEngineView::stop();
    awaited_ = true;
    started_ = false;
    maxBytes_ = maxBytes;
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(browserUrl(address));
    // Redirects are followed, from one web address to another only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, page()->profile()->httpUserAgent());
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    if (const QString languages = page()->profile()->httpAcceptLanguage(); !languages.isEmpty())
        request.setRawHeader("Accept-Language", languages.toLatin1());
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (isWebScheme(to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > 0) reportProgress(int(received * 100 / total));
    });
    connect(reply, &QNetworkReply::readyRead, this, &WebEngineBrowser::fetchRead);
    connect(reply, &QNetworkReply::finished, this, &WebEngineBrowser::fetchFinished);
}

void WebEngineBrowser::fetchRead() {
    kept_.bytes += reply_->readAll();
    if (kept_.bytes.size() <= maxBytes_) return;
    kept_.tooLarge = true;
    kept_.bytes = {};
    reply_->abort();
}

void WebEngineBrowser::fetchFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    NavigationResult& result = kept_.result;
    result.finalUrl = reply->url();
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A document too large to keep came all the same; it is not shown.
    if (kept_.tooLarge) {
        kept_.fetched = true;
        result.ok = true;
        return finish(result);
    }
    if (reply->error() != QNetworkReply::NoError) {
        const NavigationResult failed = result;
        forgetKept();
        return finish(failed);
    }
    kept_.bytes += reply->readAll();
    if (kept_.bytes.size() > maxBytes_) {
        kept_.tooLarge = true;
        kept_.bytes = {};
        kept_.fetched = true;
        result.ok = true;
        return finish(result);
    }
    kept_.fetched = true;
    kept_.contentType = reply->rawHeader("Content-Type");
    result.ok = true;
    showKept();
}

void WebEngineBrowser::showKept() {
    started_ = false;
    const QByteArray type = shownType(kept_.contentType);
    if (dataAddressSize(type, kept_.bytes) <= kMaxDataAddress) {
        page()->setContent(kept_.bytes, QString::fromLatin1(type), kept_.result.finalUrl);
        return;
    }
    keptName_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    keptPages(page()->profile()).put(keptName_, type, kept_.bytes);
    load(QUrl(QLatin1String(kKeptScheme) + QLatin1Char(':') + keptName_));
}

void WebEngineBrowser::dropFetch() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void WebEngineBrowser::forgetKept() {
    kept_ = {};
    if (keptName_.isEmpty()) return;
    keptPages(page()->profile()).remove(keptName_);
    keptName_.clear();
}

void WebEngineBrowser::loadingChanged(const QWebEngineLoadingInfo& info) {
    // While the document is fetched the view shows nothing of it yet.
    if (reply_) return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        started_ = true;
        return;
    }
    if (!awaited_ || !started_ || info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) return;
    // The kept document ended as its fetch did, whatever the view made of it.
    if (kept_.fetched) return finish(kept_.result);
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

void WebEngineBrowser::saveSource(const QString& file, std::function<void(const SavedSource&)> done) {
    if (!kept_.fetched) return done({});
    if (kept_.tooLarge) return done({SavedSource::TooLarge, {}, {}});
    if (QString reason; !textfiles::writeFileAtomically(file, kept_.bytes, &reason)) return done({SavedSource::Failed, {}, reason});
    page()->runJavaScript(QStringLiteral("document.characterSet"),
                          [done](const QVariant& charset) { done({SavedSource::Saved, charset.toString(), {}}); });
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
    if (QWebEngineUrlScheme::schemeByName(kKeptScheme).name().isEmpty()) {
        QWebEngineUrlScheme scheme(kKeptScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    setBrowserFactory([](QWidget* parent) { return new WebEngineBrowser(parent); });
}
