#include "RtfTestSupport.h"

#include "support/TempFolder.h"

#include "codepages/CodePages.h"

#include <algorithm>
#include <filesystem>
#include <locale>
#include <map>
#include <utility>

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

std::string fixtureFolder() {
    const std::string folder = LEDGROVE_SHARED_FIXTURES "/rtf-outside";
    return std::filesystem::is_directory(folder) ? folder : std::string();
}

std::vector<std::string> fixtureFiles() {
    const std::string folder = fixtureFolder();
    if (folder.empty()) return {};
    std::vector<std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".rtf") files.push_back(folder + "/" + entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

std::wstring wide(std::string_view utf8) {
    std::wstring text;
    for (std::size_t pos = 0; pos < utf8.size();) text.push_back(static_cast<wchar_t>(codepage::decodeUtf8(utf8, pos)));
    return text;
}

std::string narrow(std::wstring_view text) {
    std::string utf8;
    for (const wchar_t c : text) codepage::appendUtf8(utf8, static_cast<char32_t>(c));
    return utf8;
}

bool isBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

std::size_t afterBlanks(std::wstring_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

// Where the list marker pandoc prints at `at` ends, or npos when there is none: after blanks,
// a bullet ("-", "*", "•", "·"), or a number, a letter or a Roman numeral, maybe after "(",
// then "." or ")", each with the blanks after it; or one to three other characters and a tab.
std::size_t markerEnd(std::wstring_view text, std::size_t at) {
    constexpr auto none = std::wstring_view::npos;
    at = afterBlanks(text, at);
    const auto blanksAfter = [&](std::size_t end) {
        const std::size_t after = afterBlanks(text, end);
        return after > end ? after : none;
    };
    if (at < text.size() && std::wstring_view(L"-*•·").find(text[at]) != none) {
        if (const std::size_t end = blanksAfter(at + 1); end != none) return end;
    }
    const std::size_t start = at < text.size() && text[at] == L'(' ? at + 1 : at;
    const auto runOf = [&](std::wstring_view set) {
        std::size_t end = start;
        while (end < text.size() && set.find(text[end]) != none) ++end;
        return end;
    };
    const std::size_t letter = std::min(runOf(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"), start + 1);
    for (const std::size_t end : {runOf(L"0123456789"), letter, runOf(L"ivxlcdmIVXLCDM")}) {
        if (end > start && end < text.size() && (text[end] == L'.' || text[end] == L')')) {
            if (const std::size_t found = blanksAfter(end + 1); found != none) return found;
        }
    }
    std::size_t end = at;
    while (end < text.size() && end < at + 3 && !isBlank(text[end])) ++end;
    return end > at && end < text.size() && text[end] == L'\t' ? end + 1 : none;
}

// Takes out the marker at the start of each line; as with a global replace, the search goes
// on where a marker ended, so blanks a marker took may leave the next line's marker in place.
std::wstring withoutMarkers(std::wstring_view text) {
    std::wstring out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (at == 0 || text[at - 1] == L'\n') {
            if (const std::size_t end = markerEnd(text, at); end != std::wstring_view::npos) {
                out.append(text.substr(copied, at - copied));
                copied = at = end;
                continue;
            }
        }
        ++at;
    }
    out.append(text.substr(copied));
    return out;
}

// "[image]" and "[N]" become a blank each.
std::wstring withoutPlaceholders(std::wstring_view text) {
    std::wstring out;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == L'[') {
            std::size_t end = at + 1;
            if (text.substr(end).starts_with(L"image")) {
                end += 5;
            } else {
                while (end < text.size() && text[end] >= L'0' && text[end] <= L'9') ++end;
            }
            if (end > at + 1 && end < text.size() && text[end] == L']') {
                out.push_back(L' ');
                at = end + 1;
                continue;
            }
        }
        out.push_back(text[at++]);
    }
    return out;
}

// "^(x)" and "_(x)" without parentheses inside become "x", once over the text.
std::wstring withoutOffsets(std::wstring_view text) {
    std::wstring out;
    for (std::size_t at = 0; at < text.size();) {
        if ((text[at] == L'^' || text[at] == L'_') && at + 1 < text.size() && text[at + 1] == L'(') {
            const std::size_t close = text.find_first_of(L"()", at + 2);
            if (close != std::wstring_view::npos && text[close] == L')') {
                out.append(text.substr(at + 2, close - at - 2));
                at = close + 1;
                continue;
            }
        }
        out.push_back(text[at++]);
    }
    return out;
}

}  // namespace

std::string wordsOf(const std::string& utf8) {
    // Letters and digits of every script, and their lower case, as Unicode has them.
    static const std::locale unicode("C.UTF-8");
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(unicode);
    std::vector<std::string> words;
    std::string word;
    const auto endWord = [&] {
        if (!word.empty()) words.push_back(std::exchange(word, {}));
    };
    for (const wchar_t c : wide(utf8)) {
        if (c == L'_' || ctype.is(std::ctype_base::alnum, c)) {
            codepage::appendUtf8(word, static_cast<char32_t>(ctype.tolower(c)));
        } else {
            endWord();
        }
    }
    endWord();
    std::sort(words.begin(), words.end());
    std::string joined;
    for (const std::string& one : words) joined += (joined.empty() ? "" : " ") + one;
    return joined;
}

// pandoc's plain text with its own markup taken out:
// - list markers at the start of a line ("-", "·", "1.", "a.", "ii.", "(3)", or a short marker
//   and a tab as pandoc prints the text of an old-style bullet), which the document holds as
//   numbering, not as text;
// - table rules and cell borders, "[image]" placeholders and footnote marks "[1]";
// - "^(...)" and "_(...)" around superscript and subscript, so "x^(2)" reads as the "x2" the
//   document holds;
// - letter case, since pandoc shows small capitals in upper case.
std::string pandocWords(const std::string& file) {
    std::wstring text = withoutPlaceholders(withoutMarkers(wide(runCommand("pandoc -f rtf -t plain --wrap=none '" + file + "'"))));
    for (std::wstring before; before != text;) {
        before = text;
        text = withoutOffsets(text);
    }
    return wordsOf(narrow(text));
}

std::optional<std::string> nestedTableText(const std::string& file) {
    // pandoc's own limitation: it drops the cells of nested tables and prints the \nonesttables
    // fallback instead.
    static const std::map<std::string, std::string> texts = {
        {"table_nested.rtf", "Level two before|Deep A\tDeep B|Deep C\tDeep D|Level two after|Outer after|Outside table|"},
        {"table_nested_malformed_itap.rtf", "Parent before|Child at skipped level|Parent after|Outer cell|"},
    };
    const auto found = texts.find(std::filesystem::path(file).filename().string());
    if (found == texts.end()) return std::nullopt;
    return found->second;
}

const std::string& binFolder() {
    static const std::string folder = LEDGROVE_BIN_DIR;
    return folder;
}

std::string pixelsOf(const std::string& file) {
    int code = 0;
    const std::string size = runCommand("identify -format '%wx%h' '" + file + "' 2>/dev/null", &code);
    if (code != 0) return {};
    const std::string samples = runCommand("convert '" + file + "' -depth 8 rgb:- 2>/dev/null", &code);
    if (code != 0) return {};
    std::string pixels = size + " ";
    for (const char byte : samples) {
        static constexpr char kDigits[] = "0123456789abcdef";
        pixels.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
        pixels.push_back(kDigits[byte & 15]);
    }
    return pixels;
}

}  // namespace rtftest
