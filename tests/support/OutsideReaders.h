#pragma once
// What independent programs make of RTF we write: unrtf's HTML and the paragraphs of the ODF
// file LibreOffice converts it to. Plain C++, for the codec's tests and the widgets' alike.

#include <map>
#include <string>
#include <string_view>
#include <vector>

// unrtf --html of the file, with its numeric entities decoded to UTF-8.
std::string unrtfHtml(const std::string& file);

// Converts folder + name with LibreOffice (folder ends with "/"); the .odt file's path, or empty
// when that failed.
std::string convertToOdt(const std::string& folder, const std::string& name);

// Lengths of the ODF file in twips ("1in", "2.54cm", "12pt"); -99999 for anything else.
int odfTwips(const std::string& length);

struct OdfParagraph {
    std::map<std::string, std::string> properties;  // fo:text-align, fo:margin-left, ...
    std::vector<std::string> tabs;                   // "position type"
    bool inList = false;

    // The property's value, or empty when the paragraph's style does not set it.
    std::string property(const std::string& name) const;
};
using OdfParagraphs = std::map<std::string, OdfParagraph>;

// The paragraphs of content.xml by their text, with their automatic style's properties.
OdfParagraphs odfParagraphs(std::string_view content);
// The paragraph of this text, or an empty one (no properties, no tabs, not in a list).
OdfParagraph paragraphOf(const OdfParagraphs& paragraphs, const std::string& text);

// The bullet characters of an ODF file's list styles (styles.xml or content.xml), each with the
// font it is drawn in ("" when the level names none), in the order the levels stand.
struct OdfBullet {
    std::string character;
    std::string font;
    bool operator==(const OdfBullet&) const = default;
};
std::vector<OdfBullet> odfBullets(std::string_view xml);
