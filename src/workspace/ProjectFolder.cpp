/*
 * Prepares and locates the program's and a project's folders and fixed files, reads and writes the
 * list of project folders "dir", and converts icon files to image indexes. Fixed files are found
 * through workspaceFile, whatever their case on disk, so each check of "dir", "CurrentMenue" or
 * "Menue" also sees a differently spelled file. startFolder decides what a start opens and why it
 * cannot; prepareProjectFolder then makes what that folder needs. Each write it cannot make is
 * recorded in PreparedProject instead of stopping it, so one run reports every unwritten file.
 */
#include "workspace/ProjectFolder.h"

#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "textfiles/TreeText.h"
#include "workspace/NodeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <system_error>

namespace workspace {

namespace {

// The trailing "/" lets callers build paths inside the folder by plain concatenation, as the
// "temp" folders below are.
QString folder(const QString& parent, const QString& name) { return workspaceFile(parent, name) + QLatin1Char('/'); }

void write(PreparedProject& prepared, const QString& path, const QStringList& lines) {
    QString reason;
    // Only the first failure's reason is kept; later failures add just their path to the list.
    if (textfiles::saveTextList(path, lines, &reason)) return;
    prepared.unwritten.append(path);
    if (prepared.reason.isEmpty()) prepared.reason = reason;
}

void writeIfMissing(PreparedProject& prepared, const QString& path, const QStringList& lines) {
    if (!textfiles::fileExists(path)) write(prepared, path, lines);
}

}  // namespace

bool isReadOnlyMode(const QString& programDir) {
    return textfiles::fileExists(workspaceFile(programDir, QStringLiteral("RunFromHere")));
}

QString projectFolderToOpen(const QString& programDir, const QString& projectDir, bool given) {
    const bool readable = !projectDir.isEmpty() && textfiles::folderReadable(projectDir);
    // Without "dir" this is a first start, and only a readable folder given on the command line
    // escapes "Project1/": with given false a readable projectDir still leads to "Project1/".
    if (!textfiles::fileExists(workspaceFile(programDir, QStringLiteral("dir"))) && !(given && readable))
        return folder(programDir, QStringLiteral("Project1"));
    // Once "dir" exists, a missing or unreadable projectDir falls back to the program folder.
    return readable ? projectDir : programDir;
}

PreparedProject prepareProjectFolder(const QString& programDir, const QString& projectDirIn, bool given) {
    // In read-only mode nothing is made or written: the program folder opens read-only with no
    // unwritten files.
    if (isReadOnlyMode(programDir)) return {programDir, true, {}, {}};

    PreparedProject prepared;
    QString projectDir = projectDirIn;
    if (projectDir.isEmpty() || !textfiles::folderReadable(projectDir)) projectDir = programDir;

    // Folder creation results are not checked here; a folder that could not be made shows up
    // through the writes into it below, which record their path.
    textfiles::createFolder(projectDir);
    textfiles::createFolder(folder(programDir, QStringLiteral("temp")));
    textfiles::createFolder(folder(projectDir, QStringLiteral("temp")));
    textfiles::createFolder(folder(projectDir, QStringLiteral("deleteditems")));

    const QString dirList = workspaceFile(programDir, QStringLiteral("dir"));
    if (!textfiles::fileExists(dirList)) {
        write(prepared, dirList, {QStringLiteral("Project1/"), QStringLiteral("Help/")});
        textfiles::createFolder(folder(programDir, QStringLiteral("Help")));
        const QString project1 = folder(programDir, QStringLiteral("Project1"));
        textfiles::createFolder(project1);
        textfiles::createFolder(folder(project1, QStringLiteral("temp")));
        // A first start opens "Project1/" unless a folder was given and readable, since an
        // unreadable one was already replaced by the program folder above.
        if (!given || projectDir == programDir) projectDir = project1;
    }

    writeIfMissing(prepared, workspaceFile(programDir, QStringLiteral("menue_clear")), {QStringLiteral("Menue")});
    writeIfMissing(prepared, workspaceFile(projectDir, QStringLiteral("StopList")), {QStringLiteral("Menue")});

    const QString layerList = workspaceFile(projectDir, QStringLiteral("CurrentMenue"));
    writeIfMissing(prepared, layerList, {QStringLiteral("Menue")});
    // When the layer list could not be written the project folder is taken as unwritable, and
    // "Menue" and "Menue_ind" below go to the program folder, which then opens; this must run
    // before those writes.
    if (!textfiles::fileExists(layerList)) projectDir = programDir;

    const QString menue = workspaceFile(projectDir, QStringLiteral("Menue"));
    // A missing "Menue" gets the line "Menue", while an existing one with no lines is rewritten
    // with "first item".
    if (!textfiles::fileExists(menue))
        write(prepared, menue, {QStringLiteral("Menue")});
    else if (textfiles::loadTextList(menue).isEmpty())
        write(prepared, menue, {QStringLiteral("first item")});
    writeIfMissing(prepared, workspaceFile(projectDir, QStringLiteral("Menue_ind")), {QStringLiteral("0")});
    prepared.projectDir = projectDir;
    return prepared;
}

namespace {

// Why the folder cannot be listed, in the system's words; empty when it can.
QString folderProblem(const QString& path) {
    // A folder that can be opened but not read gets a fixed reason; errno is read right after
    // opendir fails, before another call can change it.
    if (textfiles::folderReadable(path)) return {};
    DIR* listing = ::opendir(QFile::encodeName(path).constData());
    if (!listing) return QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(listing);
    return QStringLiteral("it cannot be read");
}

}  // namespace

StartFolder startFolder(const QString& remembered, const QString& argument) {
    if (argument.isEmpty()) {
        // No argument and no remembered folder give an empty result with no problem.
        if (remembered.isEmpty()) return {};
        const QString problem = folderProblem(remembered);
        if (problem.isEmpty()) return {remembered, false, {}};
        return {remembered, false, QStringLiteral("The project folder \"%1\" is not there: %2").arg(remembered, problem)};
    }
    const QString given = projectDirFromArgument(argument);
    std::error_code error;
    // create_directories succeeds without error on a folder that already exists, and the
    // error_code form reports failures instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(given).toStdString()), error);
    if (error) return {given, false, QStringLiteral("The project folder \"%1\" cannot be made: %2").arg(given, QString::fromStdString(error.message()))};
    const QString problem = folderProblem(given);
    if (!problem.isEmpty()) return {given, false, QStringLiteral("The project folder \"%1\" cannot be opened: %2").arg(given, problem)};
    return {given, true, {}};
}

QString asFolderPath(QString path) {
    // An empty path stays empty, so it never turns into "/", the root.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString projectDirFromArgument(const QString& argument) { return asFolderPath(QFileInfo(argument).absoluteFilePath()); }

QString workspaceFile(const QString& folder, const QString& name) { return textfiles::findNoCase(folder, name); }

QString layerFile(const QString& projectDir, const QString& layerName, const QString& suffix) {
    // A name that is not a plain file name gets an empty path, which callers take as no file.
    if (!textfiles::isPlainFileName(layerName)) return {};
    return textfiles::findNoCase(projectDir, layerName + suffix);
}

namespace {

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // A stateless decoder flags any invalid sequence, so a single bad byte sends the whole text to
    // the windows-1251 reader.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

QStringList parseProjectList(QByteArrayView bytes) {
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text) return textfiles::parseTextList(bytes);
    // Lines end as in every text list: CR LF, LF or a lone CR.
    QStringList lines = text->split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A final line break leaves one empty string after the split; dropping it reads "a\r\nb\r\n"
    // as two lines. Only one is dropped, so a list ending in a blank line keeps it.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray formatProjectList(const QStringList& folders) {
    const QByteArray cp1251 = textfiles::formatTextList(folders);
    // windows-1251 only when it reads back as written: every character representable, and
    // the bytes not taken for UTF-8 that means something else.
    const bool representable =
        std::all_of(folders.begin(), folders.end(), [](const QString& f) { return textfiles::fitCp1251(f) == f; });
    const std::optional<QString> asUtf8 = decodeUtf8(cp1251);
    // ASCII-only folders encode alike in both, so the UTF-8 reading matches and windows-1251 is
    // written; Cyrillic bytes that happen to form valid UTF-8 would read back as other text, so
    // UTF-8 is written instead.
    if (representable && (!asUtf8 || *asUtf8 == textfiles::decodeCp1251(cp1251))) return cp1251;
    QByteArray utf8;
    // The reader skips a byte-order mark, so a first line that begins with one gets a mark of
    // its own to be skipped.
    if (!folders.isEmpty() && folders.first().startsWith(QChar(0xFEFF))) utf8 += "\xEF\xBB\xBF";
    // Every line, the last too, ends in CR LF, and parseProjectList drops the empty line this
    // leaves.
    for (const QString& folder : folders) utf8 += folder.toUtf8() + "\r\n";
    return utf8;
}

QStringList loadProjectList(const QString& programDir) {
    // A missing or unreadable file yields no bytes and so an empty list.
    const std::optional<QByteArray> bytes = textfiles::readWholeFile(workspaceFile(programDir, QStringLiteral("dir")));
    return bytes ? parseProjectList(*bytes) : QStringList();
}

bool saveProjectList(const QString& programDir, const QStringList& folders, QString* error) {
    return textfiles::writeFileAtomically(workspaceFile(programDir, QStringLiteral("dir")), formatProjectList(folders), error);
}

QList<int> parseIconLines(const QStringList& lines) {
    QList<int> out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        // A line that is no number reads 0 by toInt, and values such as -1 or 40 become 0 too;
        // each line still yields one entry, so indexes keep matching file lines.
        const int image = line.trimmed().toInt();
        out.append(image >= 0 && image < textfiles::kTreeImageCount ? image : 0);
    }
    return out;
}

QList<int> nodeImages(const QList<int>& iconLines, const std::vector<int>& fileLines) {
    QList<int> out;
    for (const int line : fileLines) {
        // The loop stops at the first node whose line lies past the icon file, so the list may be
        // shorter than the node list, never longer.
        if (line >= iconLines.size()) break;
        out.append(iconLines.at(line));
    }
    return out;
}

QStringList formatIconLines(const QList<int>& images) {
    QStringList lines;
    lines.reserve(images.size());
    for (const int image : images) lines.append(QString::number(image));
    return lines;
}

bool extractedBeforeNodeFiles(const QString& entryName) {
    const QString name = entryName.section(QLatin1Char('/'), -1);
    // An entry ending in "/" has an empty last segment and goes with the node files: "p/Menue"
    // gives true, "p/Note.RTF" and "p/" give false.
    if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) || name.contains(QLatin1Char('<')))
        return false;
    return std::none_of(kNodeFileExtensions.begin(), kNodeFileExtensions.end(),
                        [&name](const QString& extension) { return name.endsWith(extension, Qt::CaseInsensitive); });
}

}  // namespace workspace
