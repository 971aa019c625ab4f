#include "pages/PageCommands.h"

#include "pages/PageMerge.h"
#include "textfiles/Cp1251.h"

#include <QStringEncoder>

#include <array>

namespace webpages {

namespace {

// The page is examined again after every break, the keywords in this order, until none is
// left; the only keywords that overlap are "function" and those that begin with the "on" it
// ends with, and breaking such an "on" keyword breaks that "function" too.
constexpr std::array<QLatin1String, 8> kScriptKeywords = {
    QLatin1String("onmousedown"), QLatin1String("onclick"), QLatin1String("onmouseover"), QLatin1String("onmouseout"),
    QLatin1String("style"),       QLatin1String("function"), QLatin1String("script"),     QLatin1String("JavaScript")};
constexpr qsizetype kFunctionOn = 6;  // where "on" stands in "function"

qsizetype keywordAt(QStringView line, qsizetype at) {
    const char16_t first = line[at].unicode();
    if (first != u'o' && first != u's' && first != u'f' && first != u'J') return 0;
    for (const QLatin1String keyword : kScriptKeywords) {
        if (!line.sliced(at).startsWith(keyword)) continue;
        if (first == u'f' && at + kFunctionOn < line.size() && line[at + kFunctionOn] == u'o' &&
            keywordAt(line, at + kFunctionOn) > 0)
            return 0;
        return keyword.size();
    }
    return 0;
}

// The text as a page in `charset` holds it, its bytes one character a byte; the text itself
// when the charset is windows-1251, none, or one that cannot write it.
QString asStoredIn(const QString& text, const QString& charset) {
    if (charset.isEmpty() || charset.compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) == 0 ||
        charset.compare(QLatin1String("cp1251"), Qt::CaseInsensitive) == 0)
        return text;
    QStringEncoder encoder(charset.toLatin1().constData());
    if (!encoder.isValid()) return text;
    const QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? text : textfiles::decodeCp1251(bytes);
}

}  // namespace

std::optional<QStringList> cutBeforeSelection(const QStringList& lines, const QString& text) {
    const QString charset = declaredCharset(lines);
    const QString selected = asStoredIn(text, charset);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(selected);
        if (at < 0) continue;
        QStringList cut = lines.mid(i);
        cut.first() = lines[i].mid(at);
        // The declaration may have gone with the head: the rest still shows in its charset.
        return withCharsetDeclared(cut, charset);
    }
    return std::nullopt;
}

QString neutraliseKeywords(const QString& line) {
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < line.size();) {
        const qsizetype length = keywordAt(line, at);
        if (length == 0) {
            ++at;
            continue;
        }
        // Each keyword is at least five characters long and grows by one.
        if (out.isEmpty()) out.reserve(line.size() + line.size() / 5 + 1);
        out.append(QStringView(line).sliced(copied, at + 1 - copied));
        out.append(QLatin1Char('#'));
        copied = at + 1;
        at += length;
    }
    if (copied == 0) return line;
    out.append(QStringView(line).sliced(copied));
    return out;
}

std::optional<QStringList> withKeywordsNeutralised(const QStringList& lines) {
    QStringList out = lines;
    bool changed = false;
    for (QString& line : out) {
        QString broken = neutraliseKeywords(line);
        if (broken.size() == line.size()) continue;
        line = std::move(broken);
        changed = true;
    }
    if (!changed) return std::nullopt;
    return out;
}

QList<qsizetype> linksShowing(const QStringList& linkTexts, const QString& selected) {
    QList<qsizetype> found;
    for (qsizetype i = 0; i < linkTexts.size(); ++i)
        if (linkTexts[i].contains(selected)) found.append(i);
    return found;
}

QString numberedLinkText(const QString& text, qsizetype number) { return text + QLatin1Char('N') + QString::number(number); }

}  // namespace webpages
