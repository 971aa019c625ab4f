#include "RtfTestSupport.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QRegularExpression>

#include <map>

namespace rtftest {

std::string joinedText(const rtf::Document& document) {
    std::string text;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        if (index > 0) text.push_back('|');
        text.append(document.paragraphText(index));
    }
    if (document.lastParagraphEnded()) text.push_back('|');
    return text;
}

std::vector<TextRun> textRuns(const rtf::Document& document) {
    std::vector<TextRun> runs;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        for (const rtf::Run& run : document.runs(index)) {
            if (run.kind == rtf::Run::Kind::Text) runs.push_back({document.format(run), std::string(document.text(run))});
        }
    }
    return runs;
}

namespace {

// Every picture or every object of a document, by the document's accessor for it.
template <class Item>
std::vector<Item> itemsOf(const rtf::Document& document, const Item* (rtf::Document::*item)(const rtf::Run&) const) {
    std::vector<Item> found;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        for (const rtf::Run& run : document.runs(index)) {
            if (const Item* one = (document.*item)(run)) found.push_back(*one);
        }
    }
    return found;
}

}  // namespace

std::vector<rtf::Picture> pictures(const rtf::Document& document) { return itemsOf(document, &rtf::Document::picture); }

std::vector<rtf::Object> objects(const rtf::Document& document) { return itemsOf(document, &rtf::Document::object); }

Part textRun(const std::string& text, const rtf::CharFormat& format) { return {format, text}; }

rtf::Document documentOf(const std::vector<Paragraph>& paragraphs, bool lastEnded) {
    rtf::Document document;
    for (const Paragraph& paragraph : paragraphs) {
        for (const Part& part : paragraph.runs) {
            if (const auto* text = std::get_if<std::string>(&part.content)) document.addText(part.format, *text);
            if (const auto* picture = std::get_if<rtf::Picture>(&part.content)) document.addPicture(part.format, *picture);
            if (const auto* object = std::get_if<rtf::Object>(&part.content)) document.addObject(part.format, *object);
        }
        document.endParagraph(paragraph.format);
    }
    document.setLastParagraphEnded(lastEnded);
    return document;
}

QString fixtureFolder() {
    const QString folder = QStringLiteral(LEDGROVE_SHARED_FIXTURES "/rtf-outside");
    return QDir(folder).exists() ? folder : QString();
}

QStringList fixtureFiles() {
    const QString folder = fixtureFolder();
    if (folder.isEmpty()) return {};
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) files << folder + QLatin1Char('/') + name;
    return files;
}

std::string wordsOf(const QString& text) {
    static const QRegularExpression word(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    auto it = word.globalMatch(text.toLower());
    while (it.hasNext()) words << it.next().captured();
    words.sort();
    return words.join(QLatin1Char(' ')).toStdString();
}

// pandoc's plain text with its own markup taken out:
// - list markers at the start of a line ("-", "·", "1.", "a.", "ii.", "(3)", or a short marker
//   and a tab as pandoc prints the text of an old-style bullet), which the document holds as
//   numbering, not as text;
// - table rules and cell borders, "[image]" placeholders and footnote marks "[1]";
// - "^(...)" and "_(...)" around superscript and subscript, so "x^(2)" reads as the "x2" the
//   document holds;
// - letter case, since pandoc shows small capitals in upper case.
std::string pandocWords(const QString& file) {
    QString text = QString::fromUtf8(runShell(QStringLiteral("pandoc -f rtf -t plain --wrap=none '%1'").arg(file)));
    static const QRegularExpression marker(
        QStringLiteral("^\\s*(?:[-*•·]\\s+|\\(?(?:[0-9]+|[a-zA-Z]|[ivxlcdmIVXLCDM]+)[.)]\\s+|\\S{1,3}\\t)"), QRegularExpression::MultilineOption);
    static const QRegularExpression placeholder(QStringLiteral("\\[(?:image|[0-9]+)\\]"));
    static const QRegularExpression offset(QStringLiteral("[\\^_]\\(([^()]*)\\)"));
    text.replace(marker, QString());
    text.replace(placeholder, QStringLiteral(" "));
    for (QString before; before != text;) {
        before = text;
        text.replace(offset, QStringLiteral("\\1"));
    }
    return wordsOf(text);
}

std::optional<std::string> nestedTableText(const QString& fileName) {
    // pandoc's own limitation: it drops the cells of nested tables and prints the \nonesttables
    // fallback instead.
    static const std::map<QString, std::string> texts = {
        {QStringLiteral("table_nested.rtf"), "Level two before|Deep A\tDeep B|Deep C\tDeep D|Level two after|Outer after|Outside table|"},
        {QStringLiteral("table_nested_malformed_itap.rtf"), "Parent before|Child at skipped level|Parent after|Outer cell|"},
    };
    const auto found = texts.find(fileName);
    if (found == texts.end()) return std::nullopt;
    return found->second;
}

QString binFolder() { return QStringLiteral(LEDGROVE_BIN_DIR); }

}  // namespace rtftest
