#pragma once
// Wildcard matching of file and entry names: "*" any run of letters (also none), "?" one
// letter, "<...>" one letter of a set of letters and ranges, "<!...>" or "<^...>" one letter
// outside it. Letters are code points of the UTF-8 texts; only A to Z fold to a to z.

#include <string_view>

enum TMatchResult {
    MatchGoing = 0,           // still matching (internal)
    MatchValid = 1,           // match
    MatchPatternEnded = 2,    // the pattern ended while text was left
    MatchTextEnded = 3,       // the text ended while pattern was left
    MatchSetRejected = 4,     // a set did not accept the letter
    MatchLiteralDiffers = 5,  // a literal letter differed
    MatchMalformed = 6,       // an empty set, a set or range without its end
};

TMatchResult MatchPattern(std::string_view pattern, std::string_view text);
bool IsMatch(std::string_view pattern, std::string_view text);
