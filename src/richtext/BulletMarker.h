#pragma once
// The marker of a bullet made in the rich-edit window. The window's paragraph record has no
// field for the marker, so the window chooses it, as the control does: glyph 0xB7 of the
// Symbol font, written as \pnf of a Symbol font entry and {\pntxtb\'b7}, which every reader
// of RTF draws as a round bullet.

#include "richtext/RichEditRecords.h"

namespace richedit {

// The font the window's own bullet is drawn in: "Symbol", symbol character set.
rtf::Font windowBulletFont();
// Its text: the Symbol glyph 0xB7, as the font's character set reads it.
inline constexpr char16_t kWindowBulletGlyph = 0xB7;

// Whether a paragraph-format message (EM_SETPARAFORMAT) makes paragraphs bullets without
// naming a marker, so that the window chooses one for each paragraph.
bool makesBulletWithoutMarker(const ParaFormat& message);
// The format a paragraph takes from such a message: the paragraph keeps its own marker when
// it is a bullet already (so a paragraph read from a file keeps what it was read with) and
// gets the window's bullet otherwise. Any other message stands as it is.
ParaFormat withBulletMarker(const ParaFormat& message, const ParaFormat& paragraph);

}  // namespace richedit
