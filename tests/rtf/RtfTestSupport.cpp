#include "RtfTestSupport.h"

#include <QDir>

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

std::vector<rtf::Picture> pictures(const rtf::Document& document) {
    std::vector<rtf::Picture> found;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        for (const rtf::Run& run : document.runs(index)) {
            if (const rtf::Picture* picture = document.picture(run)) found.push_back(*picture);
        }
    }
    return found;
}

std::vector<rtf::Object> objects(const rtf::Document& document) {
    std::vector<rtf::Object> found;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        for (const rtf::Run& run : document.runs(index)) {
            if (const rtf::Object* object = document.object(run)) found.push_back(*object);
        }
    }
    return found;
}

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

QString binFolder() { return QStringLiteral(LEDGROVE_BIN_DIR); }

}  // namespace rtftest
