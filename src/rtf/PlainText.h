#pragma once
// Plain text in and out of the neutral document, as the rich-edit window streams SF_TEXT:
// windows-1251 bytes, CR LF after each paragraph; CR, LF and CR LF all end a line when reading.

#include "rtf/RtfDocument.h"

#include <string>
#include <string_view>

namespace rtf {

// Throws FormatError for input longer than kMaxInputBytes.
Document readPlainText(std::string_view bytes);
// A character windows-1251 cannot hold becomes "?"; pictures and objects leave nothing; a line
// break inside a paragraph stays the one byte VT, so plain text survives a load and save whole.
std::string writePlainText(const Document& document);

}  // namespace rtf
