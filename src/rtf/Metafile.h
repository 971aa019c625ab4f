#pragma once
// The bitmap inside a metafile picture: Windows writes a pasted bitmap into RTF as a metafile
// (\wmetafile or \emfblip) whose one drawing record holds a DIB.

#include <string>
#include <string_view>

namespace rtf {

// The DIB of the first bitmap record (StretchDIB, DIBStretchBlt, DIBBitBlt, SetDIBitsToDevice)
// of a Windows metafile, with or without its placeable header; empty when there is none.
std::string dibOfWindowsMetafile(std::string_view metafile);

// The DIB of the first StretchDIBits or SetDIBitsToDevice record of an enhanced metafile.
std::string dibOfEnhancedMetafile(std::string_view metafile);

}  // namespace rtf
