#include "support/OutsideReaders.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace {

QString decodeEntities(QString html) {
    static const QRegularExpression entity(QStringLiteral("&#([0-9]+);"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(html);
    while (it.hasNext()) {
        const auto match = it.next();
        out += html.mid(last, match.capturedStart() - last);
        out += QString::fromUcs4(std::u32string(1, static_cast<char32_t>(match.captured(1).toUInt())).c_str(), 1);
        last = match.capturedEnd();
    }
    return out + html.mid(last);
}

}  // namespace

QString unrtfHtml(const QString& file) {
    return decodeEntities(QString::fromUtf8(runShell(QStringLiteral("unrtf --html '%1'").arg(file))));
}

QString convertToOdt(const TestFolder& folder, const QString& name) {
    int code = 0;
    runShell(QStringLiteral("cd '%1' && timeout 120 soffice -env:UserInstallation=file://%1profile --headless --convert-to odt --outdir '%1' '%2'")
                 .arg(folder.path(), name),
             &code);
    if (code != 0) return {};
    QString odt = folder.file(name);
    odt.replace(QRegularExpression(QStringLiteral("\\.[^.]*$")), QStringLiteral(".odt"));
    return odt;
}

int odfTwips(const QString& length) {
    static const QRegularExpression pattern(QStringLiteral("^(-?[0-9.]+)(in|cm|mm|pt)$"));
    const auto match = pattern.match(length);
    if (!match.hasMatch()) return -99999;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    const double perUnit = unit == QLatin1String("in") ? 1440 : unit == QLatin1String("cm") ? 1440 / 2.54 : unit == QLatin1String("mm") ? 144 / 2.54 : 20;
    return static_cast<int>(std::lround(value * perUnit));
}

QMap<QString, OdfParagraph> odfParagraphs(const QByteArray& content) {
    QMap<QString, OdfParagraph> styles;
    QMap<QString, OdfParagraph> paragraphs;
    QXmlStreamReader xml(content);
    QString style;
    QString paragraphStyle;
    QString text;
    int listDepth = 0;
    bool inParagraph = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.qualifiedName();
            if (name == QLatin1String("style:style")) style = xml.attributes().value(QStringLiteral("style:name")).toString();
            if (name == QLatin1String("style:paragraph-properties")) {
                for (const auto& attribute : xml.attributes()) styles[style].properties[attribute.qualifiedName().toString()] = attribute.value().toString();
            }
            if (name == QLatin1String("style:tab-stop")) {
                const auto attributes = xml.attributes();
                styles[style].tabs << QStringLiteral("%1 %2")
                                          .arg(odfTwips(attributes.value(QStringLiteral("style:position")).toString()))
                                          .arg(attributes.value(QStringLiteral("style:type")).toString());
            }
            if (name == QLatin1String("text:list")) ++listDepth;
            if (name == QLatin1String("text:p")) {
                inParagraph = true;
                paragraphStyle = xml.attributes().value(QStringLiteral("text:style-name")).toString();
                text.clear();
            }
            if (name == QLatin1String("text:tab")) text += QLatin1Char('\t');
        } else if (xml.isCharacters() && inParagraph) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            const auto name = xml.qualifiedName();
            if (name == QLatin1String("text:list")) --listDepth;
            if (name == QLatin1String("text:p")) {
                inParagraph = false;
                OdfParagraph paragraph = styles.value(paragraphStyle);
                paragraph.inList = listDepth > 0;
                paragraphs[text] = paragraph;
            }
        }
    }
    return paragraphs;
}
