#pragma once
// Writes the neutral document as RTF the way the rich-edit window streams it out: windows-1251
// (\ansicpg1251) with a font table carrying charsets and a colour table; formatting written as
// changes from the run and paragraph before; bullets and numbering in the old \pn form that
// every reader knows; pictures that were read written back unchanged, new ones as PNG; objects
// byte for byte.

#include "rtf/RtfDocument.h"

#include <string>

namespace rtf {

std::string writeRtf(const Document& document);

// Appends a picture's group: its source as read, or a new group of its bytes in hex.
void appendPicture(std::string& out, const Picture& picture);

}  // namespace rtf
