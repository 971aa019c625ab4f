/*
 * Builds the HTML lines of exported pages: one page per node, a single page of sections, and an
 * index page of links. ChangeLiters and hrefOf turn node names into file names and link targets,
 * while escaped and withCharacterReferences protect the text. noteTextLines reads a note's RTF or
 * plain bytes into the lines the page builders take, the first line being the heading.
 */
#include "pages/HtmlExport.h"

#include "codepages/CodePages.h"
#include "pages/PageHeader.h"
#include "rtf/PlainText.h"
#include "rtf/RtfReader.h"

#include <algorithm>
#include <string_view>

namespace webpages {

namespace {

// "А" to "Я" in alphabetical order; lower-case letters map as their capitals.
constexpr char16_t kCyrillicLatin[] = u"abvgdezziiklmnoprstufhccss_i_jyi";

}  // namespace

QString ChangeLiters(const QString& name) {
    QString out = name;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // A Cyrillic capital or small letter becomes the table entry at its offset (0 to 31) from
        // "А" or "а"; letters outside these ranges, such as "Ё", stay. ASCII capitals are lowered
        // by adding 32, so "Page One" gives "page_one".
        if (c >= u'А' && c <= u'Я')
            ch = QChar(kCyrillicLatin[c - u'А']);
        else if (c >= u'а' && c <= u'я')
            ch = QChar(kCyrillicLatin[c - u'а']);
        else if (c == u' ')
            ch = QLatin1Char('_');
        else if (c >= u'A' && c <= u'Z')
            ch = QChar(c + 32);
    }
    return out;
}

QString pageBaseName(const QString& name, bool transliterate) { return transliterate ? ChangeLiters(name) : name; }

QString hrefOf(const QString& fileName) {
    QString href;
    href.reserve(fileName.size());
    for (const QChar ch : fileName) {
        switch (ch.unicode()) {
        // "%" is escaped so a literal percent stays literal ("a%20b" gives "a%2520b"). "#" and "?"
        // are escaped so they start no fragment or query, and the quote so it cannot end the
        // attribute.
        case '%': href += QLatin1String("%25"); break;
        case '"': href += QLatin1String("%22"); break;
        case '#': href += QLatin1String("%23"); break;
        case '?': href += QLatin1String("%3F"); break;
        default: href += ch;
        }
    }
    return href;
}

namespace {

QString escaped(const QString& text, bool quote) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // Only attribute values sit inside '"', so only they need the quote escaped. '&' is always
        // escaped, so text that looks like a reference stays text.
        case '"': out += quote ? QLatin1String("&quot;") : QLatin1String("\""); break;
        default: out += ch;
        }
    }
    return out;
}

}  // namespace

QString htmlText(const QString& text) { return escaped(text, false); }

QString htmlAttribute(const QString& text) { return escaped(text, true); }

QString withCharacterReferences(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        // A character that fromUnicode maps to a non-negative value for code page 1251 stays;
        // anything else, lone surrogates included, becomes a decimal reference. A pair for U+1F600
        // gives "&#128512;" and consumes both halves, while a lone 0xD83D gives "&#55357;".
        if (!QChar::isSurrogate(code) && codepage::fromUnicode(codepage::Page::Cp1251, code) >= 0) {
            out += text[i];
            continue;
        }
        out += QLatin1String("&#") + QString::number(static_cast<quint32>(code)) + QLatin1Char(';');
        if (pair) ++i;
    }
    return out;
}

std::optional<QStringList> noteTextLines(QByteArrayView bytes) {
    const std::string_view input(bytes.data(), static_cast<std::size_t>(bytes.size()));
    rtf::Document document;
    try {
        document = rtf::looksLikeRtf(input) ? rtf::readRtf(input) : rtf::readPlainText(input);
    } catch (const rtf::FormatError&) {
        return std::nullopt;
    }
    QStringList lines;
    for (std::size_t i = 0; i < document.paragraphCount(); ++i) {
        const std::string text = document.paragraphText(i);
        // Each paragraph is split at U+000B characters, each piece becoming a line of its own.
        lines += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QChar(0x0B));
    }
    return lines;
}

bool holdsText(const QStringList& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return !trimBlanks(line).isEmpty(); });
}

QStringList nodePageLines(const QString& name, const QStringList& text, const QString& keywords,
                          const QString& description, const PageParts& parts) {
    QStringList page{QStringLiteral("<html><head>"), kCharsetLine,
                     "<META content=\"" + htmlAttribute(keywords) + "\" name=keywords>",
                     "<META content=\"" + htmlAttribute(description) + "\" name=description>"};
    page += parts.metatags;
    page += "<title>" + htmlText(name) + "</title>";
    page += QStringLiteral("<body style=\"font-family: Arial\">");
    page += QStringLiteral("</head>");
    // An empty top or bottom part falls back to the standard include.
    page += parts.top.isEmpty() ? QStringList{kTopInclude} : parts.top;
    // text.value(0) gives an empty heading when text is empty; the remaining lines become
    // paragraphs.
    page += "<h2 align=\"center\">" + htmlText(text.value(0)) + "</h2>";
    for (qsizetype i = 1; i < text.size(); ++i) page += "<p>" + htmlText(text[i]) + "</p>";
    page += parts.bottom.isEmpty() ? QStringList{kBottomInclude} : parts.bottom;
    page += QStringLiteral("</BODY>");
    page += QStringLiteral("</HTML>");
    return page;
}

QStringList oneFileSection(const QStringList& text) {
    QStringList section{QStringLiteral("<p></p>"), "<h2 align=\"center\">" + htmlText(text.value(0)) + "</h2>"};
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QString& line = text[i];
        // A line whose first 8 characters read "material" in any ASCII case, e.g.
        // "Material/pic.png", becomes a centred image whose source is the whole line.
        if (asciiLower(line.left(8)) == QLatin1String("material")) {
            QString source = line;
            // The address is the user's own: a quote in it stays part of the address.
            source.replace(QLatin1Char('"'), QLatin1String("%22"));
            // The quotes are already %22 here, so htmlAttribute escapes only &, < and >.
            section += "<p align=\"center\"><img src=\"" + htmlAttribute(source) + "\"></p>";
        } else {
            section += "<p>" + htmlText(line) + "</p>";
        }
    }
    return section;
}

QStringList oneFilePageLines(const QStringList& sections) {
    return QStringList{QStringLiteral("<html><head>"), kCharsetLine, QStringLiteral("<body style=\"font-family: Arial\">"),
                       QStringLiteral("</head>")} +
           sections;
}

QStringList indexEntryLines(int level, const QString& name, const QString& href) {
    QStringList lines;
    if (level <= 1) lines += QStringLiteral("</p><p>");
    // Worked: level 2 with a name gives two indents of three spaces, and a nameless entry gets one
    // fewer, never below zero. Levels 0 and 1 first close the paragraph and open a new one.
    const int indents = std::max(0, name.isEmpty() ? level - 1 : level);
    QString line = QString(QLatin1String("&nbsp;&nbsp;&nbsp;")).repeated(indents);
    // Without an href the name is plain escaped text; otherwise the href is escaped again with
    // htmlAttribute, around hrefOf's percent escapes.
    line += href.isEmpty() ? htmlText(name) : "<a href=\"" + htmlAttribute(href) + "\">" + htmlText(name) + "</a>";
    line += QLatin1String("<br>");
    lines += line;
    return lines;
}

QStringList indexPageLines(const QString& title, const QStringList& entries) {
    QStringList page{kCharsetLine,
                     QStringLiteral("<META content=\" \" name=keywords>"),
                     QStringLiteral("<META content=\" \" name=description>"),
                     QStringLiteral("<title>  </title>"),
                     QStringLiteral("<BODY><HTML>"),
                     kTopInclude,
                     "<h1 align=\"center\">" + htmlText(title) + "</h1>"};
    // Entries go unchanged between the top and bottom includes.
    page += entries;
    page += kBottomInclude;
    page += QStringLiteral("</HTML></BODY>");
    return page;
}

}  // namespace webpages
