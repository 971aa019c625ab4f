#include "webengine/WebEngineBrowser.h"

#include "pages/PageBox.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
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
#include <QTimer>
#include <QUuid>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <signal.h>

namespace {

// Chromium's code for a load that was cancelled, by a stop or by a newer navigation.
constexpr int kAbortedLoad = -3;

// A renderer that leaves a question about the page being left unanswered this long is taken
// for hung. One that is reading a kept document gets longer: a large one may keep it busy.
constexpr int kUnansweredMs = 4000;
constexpr int kReadingUnansweredMs = 15000;
// How often a hung renderer is looked for, and a shown document asked whether it is read.
constexpr int kProbeIntervalMs = 500;
constexpr int kCharsetPollMs = 200;
// A kept document that is still not read after this long is saved with the served charset.
constexpr int kMaxCharsetWaitMs = 30000;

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

// The charset a Content-Type names, empty when it names none.
QString servedCharset(const QByteArray& contentType) {
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("charset=")) return QString::fromLatin1(parameter.mid(8)).remove(QLatin1Char('"')).trimmed();
    }
    return {};
}

webpages::Fetched fetchedKind(QWebEngineUrlRequestInfo::ResourceType type) {
    using Info = QWebEngineUrlRequestInfo;
    switch (type) {
    case Info::ResourceTypeMainFrame:
        return webpages::Fetched::Page;
    case Info::ResourceTypeSubFrame:
        return webpages::Fetched::Frame;
    case Info::ResourceTypeImage:
        return webpages::Fetched::Picture;
    case Info::ResourceTypeStylesheet:
        return webpages::Fetched::Style;
    case Info::ResourceTypeFontResource:
        return webpages::Fetched::Font;
    case Info::ResourceTypeMedia:
        return webpages::Fetched::Media;
    default:
        return webpages::Fetched::Other;
    }
}

// Keeps what a page loads in the page's box. The page's own navigations are judged before they
// start (a navigation stopped here would show an error page in place of the page).
class PageBoxGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const webpages::Fetched kind = fetchedKind(info.resourceType());
        if (kind == webpages::Fetched::Page) return;
        if (!webpages::mayLoad({info.firstPartyUrl(), info.requestUrl(), kind, false})) info.block(true);
    }
};

// The schemes the engine shows itself; any other is handed to an outside program.
bool engineScheme(const QString& scheme) {
    static const QStringList schemes = {"http", "https", "file", "data", "about", "blob", "javascript",
                                        "filesystem", "view-source", "chrome", "qrc", kKeptScheme};
    return schemes.contains(scheme);
}

// A link to an address the engine does not show runs an outside program only when the user
// says so, told which program it is.
void askToOpen(const QUrl& address) {
    const QString shown = address.toString(QUrl::FullyEncoded);
    const QString program = launcher().schemeProgram(address.scheme());
    if (program.isEmpty()) return dialogs().showMessage("No program opens \"" + address.scheme() + ":\" addresses.");
    if (dialogs().confirm("Open \"" + shown + "\" with " + program + "?", Dialogs::Buttons::YesNo)) launcher().openAddress(address);
}

// A page that goes only where its box lets it by itself, and whose links to outside programs
// ask first: a page cannot start one.
class GuardedPage : public QWebEnginePage {
public:
    explicit GuardedPage(QObject* parent) : QWebEnginePage(parent) {
        connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) webNavigation_ = false;
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!engineScheme(url.scheme())) {
            // Asked once the engine has its answer, so that no box stands inside its call.
            if (type == NavigationTypeLinkClicked) QMetaObject::invokeMethod(this, [url] { askToOpen(url); }, Qt::QueuedConnection);
            return false;
        }
        if (!isMainFrame) return true;
        const bool redirect = type == NavigationTypeRedirect || type == NavigationTypeOther;
        if (!redirect) {
            webNavigation_ = isWebScheme(url);
            return true;
        }
        // A redirect to the web while a navigation to the web is under way is the server's;
        // any other the page makes itself.
        const bool byThePage = !(webNavigation_ && isWebScheme(url));
        return webpages::mayLoad({this->url(), url, webpages::Fetched::Page, byThePage});
    }

private:
    bool webNavigation_ = false;
};

}  // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : QWebEngineView(parent) {
    setPage(new GuardedPage(this));
    page()->setUrlRequestInterceptor(new PageBoxGuard(this));
    // Scripts of a shown page never run: a saved page's own pictures and styles show, and
    // nothing the page carries can read, send or start anything. The program's own questions
    // run in a world of their own, which the page cannot reach.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // Only a click of the user's reaches the question; nothing else leaves for an outside program.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWebEngineView::loadProgress, this, [this](int percent) { reportProgress(percent); });
    connect(page(), &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::loadingChanged);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { renderProcessTerminated(status); });
    watchdog_ = new QTimer(this);
    watchdog_->setInterval(kProbeIntervalMs);
    connect(watchdog_, &QTimer::timeout, this, &WebEngineBrowser::probeRenderer);
    charsetPoll_ = new QTimer(this);
    charsetPoll_->setInterval(kCharsetPollMs);
    connect(charsetPoll_, &QTimer::timeout, this, &WebEngineBrowser::askCharset);
}

WebEngineBrowser::~WebEngineBrowser() {
    dropFetch();
    // A browser that goes answers nothing more.
    charsetWaiting_.clear();
    forgetKept();
}

void WebEngineBrowser::navigate(const QString& target) {
    dropFetch();
    forgetKept();
    const QUrl url = browserUrl(target);
    awaited_ = url != QUrl(QStringLiteral("about:blank"));
    started_ = false;
    target_ = url;
    retried_ = false;
    // Only a page shown before can hold this one up; the first one starts the renderer.
    watchRenderer(awaited_ && !page()->url().isEmpty());
    load(url);
}

void WebEngineBrowser::stop() {
    dropFetch();
    awaited_ = false;
    watchRenderer(false);
    QWebEngineView::stop();
}

void WebEngineBrowser::fetch(const QString& address, qint64 maxBytes) {
    dropFetch();
    forgetKept();
    QWebEngineView::stop();
    awaited_ = true;
    started_ = false;
    watchRenderer(false);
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
    NavigationResult result;
    result.finalUrl = reply->url();
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A document too large to keep came all the same; it is not shown.
    if (!kept_.tooLarge && reply->error() != QNetworkReply::NoError) {
        forgetKept();
        return finish(result);
    }
    if (!kept_.tooLarge) kept_.bytes += reply->readAll();
    if (kept_.bytes.size() > maxBytes_) {
        kept_.tooLarge = true;
        kept_.bytes = {};
    }
    kept_.fetched = true;
    kept_.contentType = reply->rawHeader("Content-Type");
    result.ok = true;
    // The document is whole: its end is reported now, whatever the view then makes of it.
    if (!kept_.tooLarge) showKept(result.finalUrl);
    finish(result);
}

void WebEngineBrowser::showKept(const QUrl& address) {
    started_ = false;
    const QByteArray type = shownType(kept_.contentType);
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (dataAddressSize(type, kept_.bytes) <= kMaxDataAddress) {
        // Shown under its own address, marked so that the view's document is told from the one before.
        QUrl shownAs = address;
        shownAs.setFragment(mark);
        kept_.shownAs = shownAs.toString(QUrl::FullyEncoded);
        page()->setContent(kept_.bytes, QString::fromLatin1(type), shownAs);
        return;
    }
    keptName_ = mark;
    kept_.shownAs = QLatin1String(kKeptScheme) + QLatin1Char(':') + keptName_;
    keptPages(page()->profile()).put(keptName_, type, kept_.bytes);
    load(QUrl(kept_.shownAs));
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
    // Saves still waiting for the charset take the served one, once this call is over.
    const QString served = servedCharset(kept_.contentType);
    for (auto& done : std::exchange(charsetWaiting_, {}))
        QMetaObject::invokeMethod(this, [done, served] { done({SavedSource::Saved, served, {}}); }, Qt::QueuedConnection);
    charsetPoll_->stop();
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
    // A kept document the view could not show is saved as it was served.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.url().toString(QUrl::FullyEncoded) == kept_.shownAs)
        answerCharset(servedCharset(kept_.contentType));
    if (!awaited_ || !started_ || info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) return;
    if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain && info.errorCode() == kAbortedLoad) return;
    // The renderer ended for hanging is started afresh for the page (renderProcessTerminated).
    if (endedHung_ && !retried_) return;
    NavigationResult result;
    result.finalUrl = page()->url();
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) result.httpStatus = info.errorCode();
    result.ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage() && result.httpStatus < 400;
    finish(result);
}

void WebEngineBrowser::renderProcessTerminated(int status) {
    answerCharset(servedCharset(kept_.contentType));
    if (!awaited_ || status == QWebEnginePage::NormalTerminationStatus) return;
    // The page that hung kept the one the browser was sent to from showing: it goes on in a
    // fresh renderer, this time with no watch, since a large page may be slow to lay out.
    if (endedHung_ && !retried_) {
        endedHung_ = false;
        retried_ = true;
        started_ = false;
        watchRenderer(false);
        load(target_);
        return;
    }
    finish({false, 0, page()->url()});
}

void WebEngineBrowser::finish(const NavigationResult& result) {
    awaited_ = false;
    watchRenderer(false);
    reportCompleted(result);
}

void WebEngineBrowser::watchRenderer(bool on) {
    endedHung_ = false;
    probeAnswered_.start();
    if (on)
        watchdog_->start();
    else
        watchdog_->stop();
}

void WebEngineBrowser::probeRenderer() {
    // A question per look, so that one lost on the way is not taken for a hang.
    if (probeAnswered_.elapsed() >= kUnansweredMs) {
        watchdog_->stop();
        return endHungRenderer();
    }
    ask(QStringLiteral("document.URL"), [this](const QVariant& shown) {
        probeAnswered_.start();
        // The page navigated to is in: slow or not, it is the one the user chose.
        if (QUrl(shown.toString()) == target_) watchdog_->stop();
    });
}

void WebEngineBrowser::endHungRenderer() {
    const qint64 pid = page()->renderProcessPid();
    if (pid <= 0) return;
    endedHung_ = true;
    ::kill(pid_t(pid), SIGKILL);
}

void WebEngineBrowser::selectedText(std::function<void(const QString&)> done) { done(page()->selectedText()); }

void WebEngineBrowser::ask(const QString& script, std::function<void(const QVariant&)> done) {
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self = QPointer(this), done](const QVariant& result) {
        if (self) done(result);
    });
}

void WebEngineBrowser::links(std::function<void(const QStringList&)> done) {
    ask(QStringLiteral("Array.from(document.links, a => a.href)"), [done](const QVariant& result) { done(result.toStringList()); });
}

void WebEngineBrowser::elements(const QString& tag, std::function<void(const QList<BrowserElement>&)> done) {
    const QString script = "Array.from(document.getElementsByTagName(" + jsString(tag) +
                           "), e => [e.tagName, e.innerText, e.href === undefined ? '' : String(e.href)])";
    ask(script, [done](const QVariant& result) {
        QList<BrowserElement> found;
        for (const QVariant& item : result.toList()) {
            const QVariantList fields = item.toList();
            if (fields.size() == 3) found.append({fields[0].toString(), fields[1].toString(), fields[2].toString()});
        }
        done(found);
    });
}

void WebEngineBrowser::setElementText(const QString& tag, qsizetype index, const QString& text) {
    ask("(e => { if (e) e.innerText = " + jsString(text) + "; })(document.getElementsByTagName(" + jsString(tag) + ")[" +
            QString::number(index) + "])",
        [](const QVariant&) {});
}

void WebEngineBrowser::saveSource(const QString& file, std::function<void(const SavedSource&)> done) {
    if (!kept_.fetched) return done({});
    if (kept_.tooLarge) return done({SavedSource::TooLarge, {}, {}});
    if (QString reason; !textfiles::writeFileAtomically(file, kept_.bytes, &reason)) return done({SavedSource::Failed, {}, reason});
    // The charset is the one the view reads the document in, once it has read it.
    charsetWaiting_.append(std::move(done));
    if (charsetPoll_->isActive()) return;
    charsetAge_.start();
    charsetAnswered_.start();
    charsetPoll_->start();
}

void WebEngineBrowser::askCharset() {
    if (charsetAnswered_.elapsed() >= kReadingUnansweredMs) {
        // The view hung over the document: it goes, and the served charset stands.
        endHungRenderer();
        return answerCharset(servedCharset(kept_.contentType));
    }
    if (charsetAge_.elapsed() >= kMaxCharsetWaitMs) return answerCharset(servedCharset(kept_.contentType));
    const QString shownAs = kept_.shownAs;
    ask(QStringLiteral("[document.URL, document.readyState, document.characterSet]"), [this, shownAs](const QVariant& result) {
        if (shownAs != kept_.shownAs || !charsetPoll_->isActive()) return;
        charsetAnswered_.start();
        const QStringList answer = result.toStringList();
        if (answer.size() == 3 && answer[0] == shownAs && answer[1] != QLatin1String("loading")) answerCharset(answer[2]);
    });
}

void WebEngineBrowser::answerCharset(const QString& charset) {
    charsetPoll_->stop();
    for (auto& done : std::exchange(charsetWaiting_, {})) done({SavedSource::Saved, charset, {}});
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
