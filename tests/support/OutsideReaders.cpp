/*
 * Reads the output of outside converters so tests can compare it with the RTF codec: unrtf's HTML
 * with its character references decoded, and the ODT that soffice makes from a file. A small XML
 * scanner turns ODF content into start tags, end tags and text. odfParagraphs walks that stream
 * once, gathering each paragraph style's properties and tab stops, and maps each paragraph's text
 * to its style's values. odfBullets collects each bullet level's character and font, and odfTwips
 * turns ODF lengths into twips.
 */
#include "support/OutsideReaders.h"

#include "support/TempFolder.h"

#include "codepages/CodePages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <regex>

namespace {

// Replaces the decimal character references "&#NNN;" of `text`, and for XML also the
// hexadecimal ones and the five named entities; anything else stays as it stands.
std::string decodeReferences(std::string_view text, bool xml) {
    static const std::map<std::string_view, char> named = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    std::size_t pos = 0;
    for (std::size_t amp; (amp = text.find('&', pos)) != std::string_view::npos;) {
        out.append(text.substr(pos, amp - pos));
        pos = amp + 1;
        const std::size_t end = text.find(';', amp);
        // An '&' with no ';' anywhere after it is kept as a literal, and scanning resumes just
        // past it.
        if (end == std::string_view::npos) {
            out.push_back('&');
            continue;
        }
        const std::string_view name = text.substr(amp + 1, end - amp - 1);
        const bool hex = xml && name.starts_with("#x");
        // The digits follow "#" or "#x". std::min keeps substr in range when the name is shorter
        // than that prefix, as with "&#;".
        const std::string_view digits = name.substr(std::min<std::size_t>(name.size(), hex ? 2 : 1));
        std::uint32_t codePoint = 0;
        // A reference counts as numeric only when every character after the prefix parses. So
        // "&#65;" gives 'A', while "&#6a;" stays as it is written.
        const bool numeric = name.starts_with('#') && !digits.empty() &&
                             std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hex ? 16 : 10).ptr == digits.data() + digits.size();
        const auto entity = named.find(name);
        if (numeric) {
            codepage::appendUtf8(out, codePoint);
        } else if (xml && entity != named.end()) {
            out.push_back(entity->second);
        } else {
            // Only the '&' is emitted here. The rest of the name is copied on the next pass as
            // plain text, so "&nbsp;" stays whole.
            out.push_back('&');
            continue;
        }
        pos = end + 1;
    }
    out.append(text.substr(pos));
    return out;
}

// The ODF file's XML as a stream of start tags, end tags and text, as much of it as is well
// formed: enough for LibreOffice's own output, which has no DTD and no CDATA.
class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Characters, End };

    explicit XmlScanner(std::string_view xml) : xml_(xml) {}

    Token next() {
        // A self-closing tag was already returned as StartElement; this gives its EndElement with
        // the same name_.
        if (pendingEnd_) {
            pendingEnd_ = false;
            return Token::EndElement;
        }
        while (pos_ < xml_.size()) {
            if (xml_[pos_] != '<') {
                // The text runs up to the next '<' or the end of the input.
                const std::size_t end = std::min(xml_.find('<', pos_), xml_.size());
                text_ = decodeReferences(xml_.substr(pos_, end - pos_), true);
                pos_ = end;
                return Token::Characters;
            }
            // "<!--" is tried before "<!" so that a comment containing '>' is skipped whole.
            if (skip("<?", "?>") || skip("<!--", "-->") || skip("<!", ">")) continue;
            const std::size_t close = xml_.find('>', pos_);
            // A '<' with no closing '>' ends the stream.
            if (close == std::string_view::npos) break;
            std::string_view tag = xml_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            if (tag.starts_with('/')) {
                name_ = trimmed(tag.substr(1));
                return Token::EndElement;
            }
            // For "<a/>" the slash is dropped before the name is read, and the end tag is deferred
            // to the next call.
            pendingEnd_ = tag.ends_with('/');
            if (pendingEnd_) tag.remove_suffix(1);
            readStartTag(tag);
            return Token::StartElement;
        }
        return Token::End;
    }

    // The element's qualified name, for a start or an end tag.
    const std::string& name() const { return name_; }
    // The start tag's attributes by qualified name, references decoded.
    const std::map<std::string, std::string>& attributes() const { return attributes_; }
    std::string attribute(const std::string& name) const {
        const auto found = attributes_.find(name);
        return found == attributes_.end() ? std::string() : found->second;
    }
    // The decoded character data.
    const std::string& text() const { return text_; }

private:
    bool skip(std::string_view open, std::string_view close) {
        if (!xml_.substr(pos_).starts_with(open)) return false;
        const std::size_t end = xml_.find(close, pos_ + open.size());
        // An unterminated construct swallows the rest of the input.
        pos_ = end == std::string_view::npos ? xml_.size() : end + close.size();
        return true;
    }

    static std::string trimmed(std::string_view text) {
        constexpr std::string_view blanks = " \t\r\n";
        const std::size_t first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos) return {};
        return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
    }

    void readStartTag(std::string_view tag) {
        // A value in double quotes lands in group 2 and one in single quotes in group 3.
        // Attributes without a quoted value are ignored.
        static const std::regex attribute(R"re(([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
        // The name ends at the first blank; a tag with no blanks is all name.
        const std::size_t nameEnd = std::min(tag.find_first_of(" \t\r\n"), tag.size());
        name_ = std::string(tag.substr(0, nameEnd));
        attributes_.clear();
        const std::string rest(tag.substr(nameEnd));
        for (std::sregex_iterator it(rest.begin(), rest.end(), attribute), end; it != end; ++it) {
            const std::string value = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
            attributes_[(*it)[1].str()] = decodeReferences(value, true);
        }
    }

    std::string_view xml_;
    std::size_t pos_ = 0;
    bool pendingEnd_ = false;
    std::string name_;
    std::map<std::string, std::string> attributes_;
    std::string text_;
};

}  // namespace

// Decoded in HTML mode, so only decimal references like "&#233;" are replaced.
std::string unrtfHtml(const std::string& file) { return decodeReferences(runCommand("unrtf --html '" + file + "'"), false); }

std::string convertToOdt(const std::string& folder, const std::string& name) {
    int code = 0;
    // A profile kept in the working folder keeps soffice away from the user's own profile, and
    // timeout stops a conversion that hangs after 120 seconds.
    runCommand("cd '" + folder + "' && timeout 120 soffice -env:UserInstallation=file://" + folder + "profile --headless --convert-to odt --outdir '" +
                   folder + "' '" + name + "'",
               &code);
    if (code != 0) return {};
    const std::size_t dot = name.rfind('.');
    // An empty string means the conversion failed. A name without a dot keeps its whole name, so
    // "note" gives "note.odt".
    return folder + name.substr(0, dot) + ".odt";
}

int odfTwips(const std::string& length) {
    static const std::regex pattern("^(-?[0-9.]+)(in|cm|mm|pt)$");
    std::smatch match;
    // Any other form, such as "12px" or an empty string, gives -99999.
    if (!std::regex_match(length, match, pattern)) return -99999;
    double value = 0;
    const std::string number = match[1].str();
    // "1.2.3" passes the pattern, but from_chars stops at the second dot, so its value becomes 0.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ptr != number.data() + number.size()) value = 0;
    const std::string unit = match[2].str();
    // Examples: "0.5in" gives 720, "10pt" gives 200, and "1cm" gives 1440 / 2.54 ≈ 566.93, which
    // rounds to 567.
    const double perUnit = unit == "in" ? 1440 : unit == "cm" ? 1440 / 2.54 : unit == "mm" ? 144 / 2.54 : 20;
    return static_cast<int>(std::lround(value * perUnit));
}

std::string OdfParagraph::property(const std::string& name) const {
    const auto found = properties.find(name);
    return found == properties.end() ? std::string() : found->second;
}

OdfParagraphs odfParagraphs(std::string_view content) {
    OdfParagraphs styles;
    OdfParagraphs paragraphs;
    XmlScanner xml(content);
    std::string style;
    std::string paragraphStyle;
    std::string text;
    int listDepth = 0;
    bool inParagraph = false;
    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
        if (token == XmlScanner::Token::StartElement) {
            const std::string& name = xml.name();
            // The style name is never cleared, so properties and tab stops go to the most recent
            // style:style seen.
            if (name == "style:style") style = xml.attribute("style:name");
            if (name == "style:paragraph-properties") {
                // Properties accumulate per style; an attribute seen again overwrites the earlier
                // value.
                for (const auto& [attribute, value] : xml.attributes()) styles[style].properties[attribute] = value;
            }
            if (name == "style:tab-stop") {
                // Each tab stop is stored as "twips type", so a position of "1.27cm" with type
                // "center" gives "720 center".
                styles[style].tabs.push_back(std::to_string(odfTwips(xml.attribute("style:position"))) + " " + xml.attribute("style:type"));
            }
            if (name == "text:list") ++listDepth;
            if (name == "text:p") {
                inParagraph = true;
                paragraphStyle = xml.attribute("text:style-name");
                text.clear();
            }
            if (name == "text:tab") text += '\t';
        } else if (token == XmlScanner::Token::Characters && inParagraph) {
            text += xml.text();
        } else if (token == XmlScanner::Token::EndElement) {
            const std::string& name = xml.name();
            if (name == "text:list") --listDepth;
            if (name == "text:p") {
                inParagraph = false;
                // The paragraph's style name is looked up among the styles, so it takes that
                // style's properties and tabs, or an empty OdfParagraph when the style is unknown.
                OdfParagraph paragraph = paragraphOf(styles, paragraphStyle);
                paragraph.inList = listDepth > 0;
                // The result is keyed by paragraph text, so of several paragraphs with the same
                // text the last one wins.
                paragraphs[text] = paragraph;
            }
        }
    }
    return paragraphs;
}

OdfParagraph paragraphOf(const OdfParagraphs& paragraphs, const std::string& text) {
    const auto found = paragraphs.find(text);
    return found == paragraphs.end() ? OdfParagraph() : found->second;
}

std::vector<OdfBullet> odfBullets(std::string_view xml) {
    std::vector<OdfBullet> bullets;
    XmlScanner scanner(xml);
    bool inBulletLevel = false;
    for (XmlScanner::Token token; (token = scanner.next()) != XmlScanner::Token::End;) {
        const std::string& name = scanner.name();
        if (token == XmlScanner::Token::StartElement && name == "text:list-level-style-bullet") {
            // Each bullet level adds an entry with its character and an empty font.
            bullets.push_back({scanner.attribute("text:bullet-char"), {}});
            inBulletLevel = true;
        } else if (token == XmlScanner::Token::StartElement && inBulletLevel && name == "style:text-properties") {
            // The font comes from a text-properties element inside the level; if there are
            // several, the last one wins.
            bullets.back().font = scanner.attribute("style:font-name");
        } else if (token == XmlScanner::Token::EndElement && name == "text:list-level-style-bullet") {
            inBulletLevel = false;
        }
    }
    return bullets;
}
