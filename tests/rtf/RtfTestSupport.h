#pragma once
// Small helpers shared by the RTF codec tests.

#include "rtf/RtfDocument.h"

#include <optional>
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

std::string fixtureFolder();  // the outside RTF fixtures, or empty when they are absent
std::vector<std::string> fixtureFiles();  // their .rtf files' paths by name, or none

// Words compared: runs of letters and digits, lower-cased, joined by blanks in sorted order
// (pandoc prints footnotes at the end and tables as grids, so order is not compared).
std::string wordsOf(const std::string& utf8);
// pandoc's plain text of the file with its own markup taken out, as words.
std::string pandocWords(const std::string& file);
// The text of the fixtures whose nested tables pandoc cannot read, paragraphs joined as
// joinedText joins them; nothing for the others.
std::optional<std::string> nestedTableText(const std::string& file);
const std::string& binFolder();

// A picture file's size and pixels as ImageMagick reads them ("WIDTHxHEIGHT", then the hex of
// its 8-bit RGB samples), so that two files compare by what they show (not by their bytes or
// colour-space tags, which differ between writers); empty when ImageMagick cannot read it.
std::string pixelsOf(const std::string& file);

}  // namespace rtftest
