#include "pages/PageBox.h"

#include <QDir>
#include <QFileInfo>

namespace webpages {

namespace {

bool isWeb(const QUrl& url) { return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"); }

// The kinds a saved page may take from its box, and from the web.
bool takenFromBox(Fetched kind) { return kind != Fetched::Other; }
bool takenFromWeb(Fetched kind) { return kind == Fetched::Picture || kind == Fetched::Style || kind == Fetched::Font; }

}  // namespace

bool inPageBox(const QString& page, const QString& file) {
    const QFileInfo pageInfo(page);
    const QString folder = QFileInfo(pageInfo.absolutePath()).canonicalFilePath();
    const QString target = QFileInfo(file).canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty()) return false;
    const QFileInfo targetInfo(target);
    if (targetInfo.isFile() && targetInfo.absolutePath() == folder) return true;
    const QString savedFiles = folder + QLatin1Char('/') + pageInfo.completeBaseName() + QLatin1String("_files");
    // The "_files" folder itself, not a link in its place that leads elsewhere.
    if (QFileInfo(savedFiles).canonicalFilePath() != savedFiles) return false;
    return target.startsWith(savedFiles + QLatin1Char('/'));
}

bool mayLoad(const PageRequest& request) {
    const bool savedPage = request.shownBy.isLocalFile();
    const bool fileTarget = request.target.isLocalFile();
    const auto boxed = [&] { return inPageBox(request.shownBy.toLocalFile(), request.target.toLocalFile()); };
    if (request.kind == Fetched::Page) {
        // The user's click and the program's navigation go anywhere; a saved page on its own
        // stays in its box.
        if (!request.byThePage || !savedPage) return true;
        return fileTarget && boxed();
    }
    if (!savedPage) return !fileTarget;
    if (fileTarget) return takenFromBox(request.kind) && boxed();
    return isWeb(request.target) && takenFromWeb(request.kind);
}

}  // namespace webpages
