#include "RtfTestSupport.h"

#include "platform/rtf/PlainText.h"

#include <QDir>

namespace rtftest {

std::string joinedText(const rtf::Document& document) {
    std::string text;
    for (std::size_t index = 0; index < document.paragraphs.size(); ++index) {
        if (index > 0) text.push_back('|');
        text.append(rtf::paragraphText(document.paragraphs[index]));
    }
    if (document.lastParagraphEnded) text.push_back('|');
    return text;
}

std::vector<rtf::Run> textRuns(const rtf::Document& document) {
    std::vector<rtf::Run> runs;
    for (const rtf::Paragraph& paragraph : document.paragraphs) {
        for (const rtf::Run& run : paragraph.runs) {
            if (std::holds_alternative<std::string>(run.content)) runs.push_back(run);
        }
    }
    return runs;
}

rtf::Run textRun(const std::string& text, const rtf::CharFormat& format) { return {format, text}; }

rtf::Document documentOf(std::vector<rtf::Paragraph> paragraphs, bool lastEnded) {
    rtf::Document document;
    document.paragraphs = std::move(paragraphs);
    document.lastParagraphEnded = lastEnded;
    return document;
}

QString fixtureFolder() {
    const QString folder = QStringLiteral(LEDGROVE_SHARED_FIXTURES "/rtf-outside");
    return QDir(folder).exists() ? folder : QString();
}

QString binFolder() { return QStringLiteral(LEDGROVE_BIN_DIR); }

}  // namespace rtftest
