#pragma once
// Small helpers shared by the RTF codec tests.

#include "platform/rtf/RtfDocument.h"

#include <QString>

#include <string>
#include <variant>
#include <vector>

namespace rtftest {

// A run and a paragraph as tests write them, each holding its formats by value; documentOf
// builds the document.
struct Part {
    rtf::CharFormat format;
    std::variant<std::string, rtf::Picture, rtf::Object> content;
};
struct Paragraph {
    rtf::ParagraphFormat format;
    std::vector<Part> runs;
};

// Paragraph texts joined by "|" (a trailing "|" when the last paragraph is ended).
std::string joinedText(const rtf::Document& document);

// The text runs of a document in order, one per entry.
struct TextRun {
    rtf::CharFormat format;
    std::string text;
};
std::vector<TextRun> textRuns(const rtf::Document& document);

// The pictures and objects of a document in order, objects' result pictures left out.
std::vector<rtf::Picture> pictures(const rtf::Document& document);
std::vector<rtf::Object> objects(const rtf::Document& document);

Part textRun(const std::string& text, const rtf::CharFormat& format = {});
rtf::Document documentOf(const std::vector<Paragraph>& paragraphs, bool lastEnded = true);

QString fixtureFolder();  // the outside RTF fixtures, or empty when they are absent
QString binFolder();

}  // namespace rtftest
