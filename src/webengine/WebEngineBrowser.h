#pragma once
// The program's browser on Qt WebEngine. Saved pages come from anywhere, so no page's script
// runs, and a page loads only what its box allows (pages/PageBox.h); a link to an outside
// program asks the user first. A renderer that hangs over a page is ended when the browser is
// sent elsewhere. The engine's own right-click menu never shows: a right click goes to the
// program's menu instead and never reaches the page.
//
// A page fetched to keep is read by our own request, not the engine's: the engine offers no
// way to the bytes of a document it loaded, and saving it asks the server again whenever its
// cache does not hold the page. The bytes that came are then shown from memory under their
// own address (so their links and pictures resolve as the server meant), or, when too large
// for that, under an address of the program's own.

#include "platform/Browser.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEngineView>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWebEngineLoadingInfo;

class WebEngineBrowser : public QWebEngineView, public Browser {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent);
    ~WebEngineBrowser() override;
    void navigate(const QString& target) override;
    QUrl url() const override { return QWebEngineView::url(); }
    QWidget* view() override { return this; }
    void stop() override;
    void selectedText(std::function<void(const QString&)> done) override;
    void links(std::function<void(const QStringList&)> done) override;
    void elements(const QString& tag, std::function<void(const QList<BrowserElement>&)> done) override;
    void setElementText(const QString& tag, qsizetype index, const QString& text) override;
    void fetch(const QString& address, qint64 maxBytes) override;
    void saveSource(const QString& file, std::function<void(const SavedSource&)> done) override;
    void setPopupMenu(QMenu* menu) override { menu_ = menu; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document a fetch keeps.
    struct Kept {
        bool fetched = false;   // a fetch ended with the document whole
        bool tooLarge = false;
        QByteArray bytes;
        QByteArray contentType;
        QString shownAs;  // the address of the view's document that shows the bytes
    };

    void loadingChanged(const QWebEngineLoadingInfo& info);
    void renderProcessTerminated(int status);
    void finish(const NavigationResult& result);
    void fetchRead();
    void fetchFinished();
    void showKept(const QUrl& address);
    void dropFetch();
    void forgetKept();
    // Asks the page in the program's own world; a browser destroyed first gets no answer.
    void ask(const QString& script, std::function<void(const QVariant&)> done);
    // While a navigation is awaited, the renderer is asked now and then whether it answers.
    void watchRenderer(bool on);
    void probeRenderer();
    void endHungRenderer();
    void askCharset();
    void answerCharset(const QString& charset);

    // A navigation of ours is under way: its end is reported once.
    bool awaited_ = false;
    // Its start has been seen; an end before that belongs to a page given up for it.
    bool started_ = false;
    QUrl target_;
    // The navigation was started again after its hung renderer was ended.
    bool retried_ = false;
    QTimer* watchdog_ = nullptr;
    // Since the renderer last answered (or the watch began).
    QElapsedTimer probeAnswered_;
    bool endedHung_ = false;
    QMenu* menu_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    qint64 maxBytes_ = 0;
    Kept kept_;
    // The name the kept document is shown under when it comes from the program's own address.
    QString keptName_;
    // Saves of the kept document waiting for the charset the view reads it in.
    QList<std::function<void(const SavedSource&)>> charsetWaiting_;
    QTimer* charsetPoll_ = nullptr;
    QElapsedTimer charsetAnswered_;
    QElapsedTimer charsetAge_;
};

// Makes every browser created from now on a web-engine browser; runs before the first one is
// made, since the engine learns the program's own address scheme only before it starts.
void useWebEngineBrowsers();
