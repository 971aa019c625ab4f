/*
 * Checks MatchPattern against a table of patterns and names, and checks that IsMatch is true
 * exactly when MatchPattern returns MatchValid. The result says why a match failed: the text ran
 * out, the pattern ran out, a literal differed, a <...> set refused a letter, or the pattern was
 * malformed. A last test checks that many stars facing a long miss still finish.
 */
#include "zip/ZipMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: a pattern, a text and the result MatchPattern must give.
struct MatchCase {
    const char* pattern;
    const char* text;
    TMatchResult expected;
};

// ASCII letters fold, so *.txt takes README.TXT. In a set, a leading ! or ^ negates, a reversed
// range like c-a takes nothing, and an empty or unclosed set is malformed. A failed search after a
// star, as with *.txt over a.txt.bak, reports MatchTextEnded.
const MatchCase matchCases[] = {
    {"*.txt", "README.TXT", MatchValid},
    {"*.TXT", "readme.txt", MatchValid},
    {"*.txt", "a.txt.bak", MatchTextEnded},
    {"a*", "a", MatchValid},
    {"a*", "abc", MatchValid},
    {"a*", "ba", MatchLiteralDiffers},
    {"*", "", MatchValid},
    {"*", "anything at all", MatchValid},
    {"ab?de", "abcde", MatchValid},
    {"ab?de", "abde", MatchLiteralDiffers},
    {"ab?", "ab", MatchTextEnded},
    {"<a-c>x", "bx", MatchValid},
    {"<a-c>x", "dx", MatchSetRejected},
    {"<!a-c>x", "bx", MatchSetRejected},
    {"<!a-c>x", "dx", MatchValid},
    {"<^a-c>x", "dx", MatchValid},
    {"<xa-c>", "x", MatchValid},
    {"<c-a>", "b", MatchSetRejected},
    {"<>x", "x", MatchMalformed},
    {"<!>", "x", MatchMalformed},
    {"<a-", "a", MatchMalformed},
    {"<a-c", "a", MatchMalformed},
    {"<a->", "a", MatchMalformed},
    {"<ab", "a", MatchMalformed},
    {"abc", "ab", MatchTextEnded},
    {"ab", "abc", MatchPatternEnded},
    {"abc", "abd", MatchLiteralDiffers},
    // A star matches any run, also none, and "?" one letter wherever they stand.
    {"*?", "a", MatchValid},
    {"*?", "abc", MatchValid},
    {"*?", "", MatchTextEnded},
    {"a*?", "ab", MatchValid},
    {"a*?", "abc", MatchValid},
    {"a*?", "a", MatchTextEnded},
    {"*?x", "ax", MatchValid},
    {"*?x", "abcx", MatchValid},
    {"*?x", "x", MatchTextEnded},
    {"a**", "a", MatchValid},
    {"**", "", MatchValid},
    {"*a*b", "xaxxb", MatchValid},
    {"*a*b", "xaxxbc", MatchTextEnded},
    {"*<0-9>.zip", "archive7.zip", MatchValid},
    // Letters are code points: "?" takes one Cyrillic letter, only A to Z fold.
    {"?.txt", "ж.txt", MatchValid},
    {"??.txt", "ж.txt", MatchLiteralDiffers},
    {"Ж*", "жук", MatchLiteralDiffers},
    {"ж*", "жук", MatchValid},
    {"<а-я>", "ю", MatchValid},
    {"<а-я>", "ё", MatchSetRejected},
};

// The last rows hold UTF-8 text, where ё (U+0451) falls outside the range а to я (U+0430 to
// U+044F) and so is rejected.
TEST(ZipMatch, followsTheTable) {
    for (const MatchCase& c : matchCases) {
        EXPECT_EQ(MatchPattern(c.pattern, c.text), c.expected) << c.pattern << " / " << c.text;
        EXPECT_EQ(IsMatch(c.pattern, c.text), c.expected == MatchValid) << c.pattern << " / " << c.text;
    }
}

// Forty "*a" pairs over 5000 'a's, with a final "*b", could take exponential time if each star
// retried every split; the test passes only when both calls finish and give the right answers.
TEST(ZipMatch, manyStarsOverALongMissDoNotExplode) {
    const std::string text(5000, 'a');
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "*a";
    EXPECT_FALSE(IsMatch(pattern + "*b", text));
    EXPECT_TRUE(IsMatch(pattern + "*", text));
}

}  // namespace
