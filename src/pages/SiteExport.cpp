#include "pages/SiteExport.h"

#include "pages/HtmlExport.h"
#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace webpages {

namespace {

// A node's file with this extension as spelled on disk; empty when it does not exist or the
// node's text addresses no file.
QString nodeFile(const textfiles::FolderListing& project, const QString& text, const QString& extension) {
    if (!textfiles::isPlainFileName(text)) return {};
    return project.existing(text + extension);
}

// Names handed out in the export folder, compared without regard to case so that the site
// keeps its pages apart on any file system: a name taken goes on as "_2", "_3" ...
class PageNames {
public:
    explicit PageNames(const QStringList& reserved) {
        for (const QString& name : reserved) taken_.insert(name.toCaseFolded());
    }
    QString claim(const QString& base, const QString& extension) {
        QString name = base + extension;
        for (int n = 2; taken_.contains(name.toCaseFolded()); ++n) name = base + '_' + QString::number(n) + extension;
        taken_.insert(name.toCaseFolded());
        return name;
    }

private:
    QSet<QString> taken_;
};

QString resolvedFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

QStringList optionalLines(const textfiles::FolderListing& project, const QString& name) {
    const QString file = project.existing(name);
    return file.isEmpty() ? QStringList() : textfiles::loadTextList(file);
}

// Writes the export's files, each replaced only when complete, and flushes them to disk
// together at the end.
class Writer {
public:
    Writer(const QString& folder, SiteExportResult& result) : folder_(folder), result_(result) {}
    bool page(const QString& path, const QStringList& lines) {
        QStringList text;
        text.reserve(lines.size());
        for (const QString& line : lines) text.append(withCharacterReferences(line));
        return this->lines(path, text);
    }
    bool copy(const QString& from, const QString& to) {
        const std::optional<QByteArray> bytes = textfiles::readWholeFile(from);
        if (!bytes) return record(to, false, QStringLiteral("\"%1\" could not be read").arg(from));
        QString reason;
        const bool written = textfiles::writeFileAtomicallyUnsynced(to, *bytes, &reason);
        return record(to, written, reason);
    }
    bool lines(const QString& path, const QStringList& lines) {
        QString reason;
        const bool written = textfiles::writeFileAtomicallyUnsynced(path, textfiles::formatTextList(lines), &reason);
        return record(path, written, reason);
    }
    // A folder whose files did not reach the disk is named as not written.
    void finish() {
        QString reason;
        if (!result_.written.isEmpty() && !textfiles::syncFolder(folder_, &reason)) record(folder_, false, reason);
    }

private:
    bool record(const QString& path, bool written, const QString& reason) {
        (written ? result_.written : result_.failed).append(path);
        if (!written && result_.reason.isEmpty()) result_.reason = reason;
        return written;
    }
    QString folder_;
    SiteExportResult& result_;
};

constexpr QLatin1String kIndexPage("index.html");
constexpr QLatin1String kOneFilePage("_one_file.html");

}  // namespace

bool sameFolder(const QString& a, const QString& b) { return resolvedFolder(a) == resolvedFolder(b); }

SiteExportResult exportSite(const SiteExport& job) {
    SiteExportResult result;
    if (sameFolder(job.projectDir, job.exportDir)) {
        result.refused = true;
        return result;
    }
    const textfiles::FolderListing project(job.projectDir);
    const PageParts parts{optionalLines(project, QStringLiteral("metatags")), optionalLines(project, QStringLiteral("f1.html")),
                          optionalLines(project, QStringLiteral("f2.html"))};
    textfiles::createFolder(job.exportDir);
    Writer writer(job.exportDir, result);
    // The include lines name "f1.html" and "f2.html" of the export folder: no page takes them.
    PageNames names({kIndexPage, kOneFilePage, QStringLiteral("f1.html"), QStringLiteral("f2.html")});

    const std::size_t count = job.nodes.size();
    std::vector<QString> nodeNames(count);
    for (std::size_t i = 0; i < count; ++i) nodeNames[i] = trimBlanks(job.nodes[i].text);

    // The saved pages first, under their own names, so that no node page takes one of them.
    std::vector<QString> pageLink(count);
    QHash<QString, QString> copiedAs;  // source file -> name in the export folder, empty when not written
    for (std::size_t i = 0; i < count; ++i) {
        if (!job.nodes[i].exported) continue;
        for (const QString& extension : kPageExtensions) {
            const QString source = nodeFile(project, nodeNames[i], extension);
            if (source.isEmpty()) continue;
            if (!copiedAs.contains(source)) {
                const QString target = names.claim(nodeNames[i], extension);
                copiedAs.insert(source, writer.copy(source, job.exportDir + target) ? target : QString());
            }
            if (extension == QLatin1String(".htm")) pageLink[i] = copiedAs.value(source);
        }
    }

    // The notes, each read once for its page, its index line and the one-file page.
    std::vector<bool> hasNote(count, false);
    std::vector<QString> noteLink(count);
    QStringList sections;
    for (std::size_t i = 0; i < count; ++i) {
        const ExportNode& node = job.nodes[i];
        const QString source = nodeFile(project, nodeNames[i], QStringLiteral(".rtf"));
        if (source.isEmpty()) continue;
        hasNote[i] = true;
        if (!node.exported) continue;
        const std::optional<QByteArray> bytes = textfiles::readWholeFile(source);
        const std::optional<QStringList> text = bytes ? noteTextLines(*bytes) : std::nullopt;
        const QString base = pageBaseName(nodeNames[i], job.transliterate);
        if (!text || !textfiles::isPlainFileName(base + ".html")) continue;
        const QString page = names.claim(base, QStringLiteral(".html"));
        const QStringList lines = nodePageLines(nodeNames[i], *text, job.keywords, job.description, parts);
        if (writer.page(job.exportDir + page, lines) && holdsText(*text)) noteLink[i] = page;
        sections += oneFileSection(*text);
    }

    QStringList entries;
    for (std::size_t i = 1; i < count; ++i) {
        const QString& link = hasNote[i] ? noteLink[i] : pageLink[i];
        entries += indexEntryLines(job.nodes[i].level, nodeNames[i], link.isEmpty() ? QString() : hrefOf(link));
    }
    writer.page(job.exportDir + kIndexPage, indexPageLines(count ? job.nodes[0].text : QString(), entries));
    writer.page(job.exportDir + kOneFilePage, oneFilePageLines(sections));
    writer.finish();
    return result;
}

SiteExportResult writeWrdScripts(const QString& projectDir, const QString& exportDir, const std::vector<ExportNode>& nodes) {
    const textfiles::FolderListing project(projectDir);
    textfiles::createFolder(exportDir);
    SiteExportResult result;
    Writer writer(exportDir, result);
    QStringList all;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].level > 1) continue;
        const QString section = trimBlanks(nodes[i].text);
        const QString target = "e:/1c/" + section + ".rtf";
        QStringList script{"clear1cFile " + target};
        for (std::size_t j = i + 1; j < nodes.size() && nodes[j].level > 1; ++j) {
            const QString note = nodeFile(project, trimBlanks(nodes[j].text), QStringLiteral(".rtf"));
            if (!note.isEmpty() && nodes[j].image != 1) script += "Make1CFile " + note + ' ' + target;
        }
        all += script;
        if (textfiles::isPlainFileName(section + ".rtf")) writer.lines(exportDir + section + ".rtf", script);
    }
    writer.lines(exportDir + "_ALL.rtf", all);
    writer.finish();
    return result;
}

}  // namespace webpages
