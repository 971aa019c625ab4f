/*
 * Writes an embedded object's bytes into a temporary folder of its own, then watches both the file
 * and the folder. It emits changed when the file's content differs from the bytes last seen.
 * Copies are keyed by the object's raw pointer, and each entry holds the shared pointer. rekey
 * moves an entry to a new object, while close deletes the folder and then emits closed. isRunnable
 * judges a file by its magic bytes, its suffix or its MIME type's ancestry.
 */
#include "platform/PrivateCopies.h"

#include "rtf/ObjectData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QStringList kRunnableSuffixes = {"desktop", "sh",  "bash", "zsh", "csh", "ksh", "fish", "py",   "pl",  "rb",  "php", "lua",
                                       "tcl",     "js",  "jar",  "exe", "com", "bat", "cmd",  "msi",  "scr", "pif", "vbs", "ps1",
                                       "appimage", "run", "bin",  "elf", "out", "so",  "deb",  "rpm",  "lnk", "reg", "hta", "command"};

const QStringList kRunnableTypes = {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                    "application/x-desktop",    "application/x-perl",      "application/x-ruby",
                                    "text/x-python",            "text/x-python3",          "application/x-ms-dos-executable",
                                    "application/x-msdownload", "application/x-pie-executable"};

}  // namespace

bool isRunnable(const QString& fileName, const QByteArray& firstBytes) {
    // Magic bytes come first, so a file named like text that starts with "#!" still counts.
    if (firstBytes.startsWith("#!") || firstBytes.startsWith("\x7f" "ELF") || firstBytes.startsWith("MZ")) return true;
    // The suffix compare ignores case, so "RUN.SH" matches "sh".
    if (kRunnableSuffixes.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive)) return true;
    const QMimeDatabase types;
    // Weighs both name and content; inherits also matches subtypes of each listed type.
    const QMimeType type = types.mimeTypeForFileNameAndData(fileName, firstBytes);
    for (const QString& runnable : kRunnableTypes) {
        if (type.inherits(runnable)) return true;
    }
    return false;
}

// One open copy; the map's key is the address of object.
struct PrivateCopies::Copy {
    richedit::EmbeddedPtr object;  // held, so that no other object takes its address meanwhile
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
    QByteArray bytes;  // as last written or taken back
};

PrivateCopies::PrivateCopies(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    // Programs often save by writing a new file and renaming it over the old: the folder
    // changes then, not the file that was watched.
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &PrivateCopies::check);
    // A folder event is matched to the one copy that lives in that folder.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        for (const auto& [key, copy] : copies_) {
            if (copy->folder->path() == folder) {
                check(copy->path);
                return;
            }
        }
    });
}

PrivateCopies::~PrivateCopies() { closeAll(); }

QString PrivateCopies::open(const richedit::EmbeddedPtr& object, const QString& name, const QByteArray& data, QString* error) {
    // Any copy already open for this object is closed first, which deletes its folder and emits
    // closed.
    close(object.get());
    auto copy = std::make_unique<Copy>();
    copy->object = object;
    copy->folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ledgrove-object-XXXXXX"));
    // On failure the new Copy is dropped, so the object has no open copy afterwards.
    if (!copy->folder->isValid()) {
        if (error) *error = copy->folder->errorString();
        return {};
    }
    // Only the owner may list or enter the folder.
    QFile::setPermissions(copy->folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only the safe base name is used, so the file stays inside the private folder.
    copy->path = copy->folder->filePath(QString::fromStdString(rtf::safeBaseName(name.toStdString())));
    QFile file(copy->path);
    // NewOnly fails if the file exists. On a short write or a failed flush, dropping the Copy
    // removes the folder along with the partial file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() || !file.flush()) {
        if (error) *error = file.errorString();
        return {};
    }
    // Owner read and write only, so the copy carries no exec bits.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    // These bytes are the baseline for check(), so an event with unchanged content emits nothing.
    copy->bytes = data;
    watcher_->addPath(copy->path);
    // The folder is watched too, for programs that save by renaming over the file.
    watcher_->addPath(copy->folder->path());
    const QString path = copy->path;
    copies_[object.get()] = std::move(copy);
    return path;
}

QString PrivateCopies::pathOf(const richedit::Embedded* object) const {
    const auto found = copies_.find(object);
    return found == copies_.end() ? QString() : found->second->path;
}

std::vector<const richedit::Embedded*> PrivateCopies::objects() const {
    std::vector<const richedit::Embedded*> open;
    open.reserve(copies_.size());
    for (const auto& entry : copies_) open.push_back(entry.first);
    return open;
}

// Does nothing when from has no copy; any entry already under to is replaced.
void PrivateCopies::rekey(const richedit::Embedded* from, const richedit::EmbeddedPtr& to) {
    auto found = copies_.find(from);
    if (found == copies_.end()) return;
    std::unique_ptr<Copy> copy = std::move(found->second);
    copies_.erase(found);
    copy->object = to;
    copies_[to.get()] = std::move(copy);
}

void PrivateCopies::close(const richedit::Embedded* object) {
    auto found = copies_.find(object);
    if (found == copies_.end()) return;
    // The entry is erased before the signal, so handlers of closed already see the copy gone.
    std::unique_ptr<Copy> copy = std::move(found->second);
    copies_.erase(found);
    watcher_->removePath(copy->path);
    watcher_->removePath(copy->folder->path());
    const QString name = QFileInfo(copy->path).fileName();
    copy.reset();  // the folder goes with its copy
    emit closed(name);
}

void PrivateCopies::closeAll() {
    while (!copies_.empty()) close(copies_.begin()->first);
}

void PrivateCopies::check(const QString& path) {
    // Finds the copy by path with a linear search; paths of other files are ignored.
    const auto found = std::find_if(copies_.begin(), copies_.end(), [&](const auto& entry) { return entry.second->path == path; });
    if (found == copies_.end()) return;
    Copy& copy = *found->second;
    // A rename replaces the file and drops it from the watcher, so the new file is watched again.
    if (!watcher_->files().contains(path) && QFileInfo::exists(path)) watcher_->addPath(path);
    QFile file(path);
    // An unreadable file, as during a rename, is skipped until the next event.
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    // Unchanged content emits nothing.
    if (bytes == copy.bytes) return;
    copy.bytes = bytes;
    // The handler may give the copy to the object's new version, which moves it in the map.
    emit changed(found->first, bytes);
}
