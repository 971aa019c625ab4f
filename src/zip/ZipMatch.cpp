/*
 * Matches a wildcard pattern against a text by turning both into arrays of code points with A to Z
 * folded, reading the pattern into elements (star, any letter, set, literal), then walking text
 * and elements together. A pattern that cannot be read as elements gives MatchMalformed before the
 * text is looked at. Otherwise, the first failure with no earlier star to fall back on names the
 * reason. IsMatch is true for MatchValid only.
 */
#include "zip/ZipMatch.h"

#include "codepages/CodePages.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// The pattern is folded too, so "<A-Z>" becomes the range a to z, while letters outside ASCII
// compare exactly.
char32_t foldAscii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(foldAscii(codepage::decodeUtf8(text, pos)));
    return out;
}

struct Element {
    enum Kind { Star, AnyLetter, Set, Literal };
    explicit Element(Kind k, char32_t c = 0) : kind(k), letter(c) {}

    Kind kind;
    char32_t letter;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool accepts(char32_t c) const {
        switch (kind) {
        case Star:
        case AnyLetter: return true;
        case Literal: return c == letter;
        case Set:
            // The first range that holds the letter decides the result: "<!a-c>" rejects "b" and
            // accepts "x".
            for (const auto& [low, high] : ranges) {
                if (c >= low && c <= high) return !negated;
            }
            return negated;
        }
        return false;
    }
};

// The whole pattern is read before matching, so a malformed set is reported whatever the text.
std::optional<std::vector<Element>> parse(const std::vector<char32_t>& p) {
    std::vector<Element> elements;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == U'*') {
            elements.emplace_back(Element::Star);
        } else if (p[i] == U'?') {
            elements.emplace_back(Element::AnyLetter);
        } else if (p[i] != U'<') {
            elements.emplace_back(Element::Literal, p[i]);
        } else {
            // "<" opens a set; a "!" or "^" right after it negates the set, and a ">" at that
            // point would close an empty set, which is refused.
            Element set(Element::Set);
            ++i;
            if (i < p.size() && (p[i] == U'!' || p[i] == U'^')) set.negated = true, ++i;
            if (i < p.size() && p[i] == U'>') return std::nullopt;
            while (i < p.size() && p[i] != U'>') {
                const char32_t low = p[i];
                // "a-c" is a range; a "-" with nothing after it, or with ">" after it, is refused,
                // while a "-" that no letter comes before is taken as itself: "<-a>" holds "-" and
                // "a".
                if (i + 1 < p.size() && p[i + 1] == U'-') {
                    if (i + 2 >= p.size() || p[i + 2] == U'>') return std::nullopt;
                    set.ranges.emplace_back(low, p[i + 2]);
                    i += 3;
                } else {
                    set.ranges.emplace_back(low, low);
                    ++i;
                }
            }
            // A pattern that ends inside a set is refused.
            if (i >= p.size()) return std::nullopt;
            elements.push_back(std::move(set));
        }
    }
    return elements;
}

}  // namespace

TMatchResult MatchPattern(std::string_view pattern, std::string_view text) {
    const auto elements = parse(codePoints(pattern));
    if (!elements) return MatchMalformed;
    const std::vector<Element>& e = *elements;
    const std::vector<char32_t> t = codePoints(text);

    // Greedy with a return to the last star only: each star is tried at most once per text
    // position, so many stars cost no more than one.
    std::size_t p = 0, i = 0;
    // starElement is the last star seen; starText is the first text letter that this star has not
    // taken yet.
    std::optional<std::size_t> starElement;
    std::size_t starText = 0;
    while (i < t.size()) {
        if (p < e.size() && e[p].kind == Element::Star) {
            starElement = p++;
            starText = i;
            continue;
        }
        if (p < e.size() && e[p].accepts(t[i])) {
            ++p, ++i;
            continue;
        }
        // The failure is worked out each time but returned only when no star came before it.
        const TMatchResult failure = p >= e.size()                ? MatchPatternEnded
                                     : e[p].kind == Element::Set ? MatchSetRejected
                                                                 : MatchLiteralDiffers;
        if (!starElement) return failure;
        // The last star takes one more letter and the elements after it start again: "*.txt" on
        // "a.txt" fails "." against "a", then the star takes "a" and ".txt" matches.
        p = *starElement + 1;
        i = ++starText;
    }
    while (p < e.size() && e[p].kind == Element::Star) ++p;
    return p == e.size() ? MatchValid : MatchTextEnded;
}

bool IsMatch(std::string_view pattern, std::string_view text) { return MatchPattern(pattern, text) == MatchValid; }
