/*
 * Keeps the program's chosen browser factory and makes blank browsers while none is set, so
 * setBrowserFactory has to run before windows create their browsers for them to get the chosen
 * kind.
 */
#include "platform/Browser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

#include <cstdlib>
#include <unistd.h>

namespace {

BrowserFactory& factory() {
    static BrowserFactory chosen;
    return chosen;
}

}  // namespace

QUrl browserUrl(const QString& target) {
    const QUrl url(target);
    // A one-letter scheme is taken as a drive letter, so 'c:/notes/a.htm' stays a local path.
    if (url.scheme().size() > 1) return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

Browser* createBrowser(QWidget* parent) {
    if (factory()) return factory()(parent);
    return new BlankBrowser(parent);
}

void setBrowserFactory(BrowserFactory chosen) { factory() = std::move(chosen); }

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() != 0) return;
    // The last argument 0 leaves a value already set in the environment in place.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
}

void BlankBrowser::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && menu_) menu_->popup(event->globalPosition().toPoint());
}
