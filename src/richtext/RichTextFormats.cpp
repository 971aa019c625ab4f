/*
 * Keeps the window's exact format values as Qt user properties on character and block formats and
 * derives what Qt draws from them. Writers (charFormatChange, applyCharFormat, applyParaFormat)
 * set only the fields a record's mask selects. refreshCharDisplay and refreshBlockDisplay then
 * recompute Qt's display attributes from the stored values, and readers (charFormatOf,
 * paraFormatOf) build full records back from the properties. clearDiffering narrows a record's
 * mask to the values it shares with another. Pictures and objects become image formats that carry
 * the content and a registered image resource. Numbered paragraphs hold their style, start, tab
 * and a shared marker record, and drawNumbering paints their markers itself, counting each list
 * from its first paragraph.
 */
#include "richtext/RichTextFormats.h"

#include "richtext/PictureDecoder.h"
#include "richtext/RichTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>
#include <map>

namespace richedit {

namespace {

// Ids start after QTextFormat::UserProperty, so they never clash with Qt's own; each holds the
// window's value as stored, in twips or COLORREF, beside Qt's display values.
enum Property {
    // characters
    TwipsSize = QTextFormat::UserProperty + 1,
    Charset,
    PitchAndFamily,
    Underline,
    Color,  // COLORREF, or -1 for the window-text colour
    BackColor,  // COLORREF, or -1 for none
    Protected,
    Hidden,
    Disabled,
    EmbeddedContent,
    // paragraphs
    StartIndent,
    Offset,
    RightIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineSpacingRule,
    ExactSpacing,
    ExactIndents,  // RTF's left and first indents
    Tabs,  // position, kind, leader for each stop
    // numbering
    Numbering,
    NumberingStart,
    NumberingTab,
    NumberingMarker,
};

// A numbering's marker text and font, shared by the paragraphs of one list: a format holds it
// by pointer, so a long marker text is neither copied nor hashed per paragraph.
struct NumberingMarkerDetails {
    QString textBefore;
    QString textAfter;
    std::optional<rtf::Font> font;
};
using MarkerPtr = std::shared_ptr<const NumberingMarkerDetails>;

// Marker texts are shared by every paragraph of a list and may be long: the same text is
// recognised by its buffer before its characters are compared.
bool sameText(const QString& a, const QString& b) { return a.constData() == b.constData() || a == b; }

// -1 can't be a stored colour, because charFormatChange keeps only the low 24 bits of every real
// one.
constexpr int kAutoColor = -1;
const QColor kHiddenColor(0x90, 0x90, 0x90);

// Red is the low byte: 0x0000FF gives red 255 and 0xFF0000 gives blue 255.
QColor colorOf(std::uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

}  // namespace

// What Qt draws, made from the exact values: hidden text in grey with a dotted underline.
void refreshCharDisplay(QTextCharFormat& format) {
    const bool hidden = format.boolProperty(Hidden);
    const bool underline = format.boolProperty(Underline);
    // An explicit underline wins over hidden's dotted line; hidden text without one gets the
    // dotted line.
    format.setUnderlineStyle(underline ? QTextCharFormat::SingleUnderline : hidden ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline);
    // A format with no BackColor counts as automatic, and Qt's background is cleared.
    const int back = format.hasProperty(BackColor) ? format.intProperty(BackColor) : kAutoColor;
    if (back == kAutoColor) {
        format.clearBackground();
    } else {
        format.setBackground(colorOf(static_cast<std::uint32_t>(back)));
    }
    const int color = format.hasProperty(Color) ? format.intProperty(Color) : kAutoColor;
    // Hidden text is grey whatever its stored colour, which stays in the Color property for
    // charFormatOf to read back.
    if (hidden) {
        format.setForeground(kHiddenColor);
    } else if (color == kAutoColor) {
        format.clearForeground();
    } else {
        format.setForeground(colorOf(static_cast<std::uint32_t>(color)));
    }
}

namespace {

double pixels(int twips) { return paragraphs::shownPixels(twips); }

// Bar stops have no Qt kind and show as left stops; decimal stops use Qt's delimiter tab.
QTextOption::TabType tabType(rtf::TabKind kind) {
    switch (kind) {
    case rtf::TabKind::Right: return QTextOption::RightTab;
    case rtf::TabKind::Center: return QTextOption::CenterTab;
    case rtf::TabKind::Decimal: return QTextOption::DelimiterTab;
    case rtf::TabKind::Left:
    case rtf::TabKind::Bar: break;
    }
    return QTextOption::LeftTab;
}

// Every display value is recomputed from the stored twips on each call; missing properties read as
// 0.
void refreshBlockDisplay(QTextBlockFormat& format) {
    const int start = format.intProperty(StartIndent);
    const int offset = format.intProperty(Offset);
    // A numbered paragraph's first line starts where the others do, after its marker; without
    // numbering it starts at the start indent.
    format.setLeftMargin(paragraphs::shownLeftMargin(start, offset));
    format.setTextIndent(format.intProperty(Numbering) != 0 ? 0.0 : paragraphs::shownFirstLineIndent(offset));
    format.setRightMargin(pixels(format.intProperty(RightIndent)));
    format.setTopMargin(pixels(format.intProperty(SpaceBefore)));
    format.setBottomMargin(pixels(format.intProperty(SpaceAfter)));
    const int spacing = format.intProperty(LineSpacing);
    // Rules 1 and 2 give fixed 150% and 200%, 3 a minimum and 4 an exact height from the twips
    // value, and 5 a percentage worked out from it; any other rule shows single spacing.
    switch (format.intProperty(LineSpacingRule)) {
    case 1: format.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
    case 2: format.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
    case 3: format.setLineHeight(pixels(spacing), QTextBlockFormat::MinimumHeight); break;
    case 4: format.setLineHeight(pixels(spacing), QTextBlockFormat::FixedHeight); break;
    case 5: format.setLineHeight(paragraphs::shownLinePercent(spacing), QTextBlockFormat::ProportionalHeight); break;
    default: format.setLineHeight(100, QTextBlockFormat::ProportionalHeight); break;
    }
    QList<QTextOption::Tab> tabs;
    const QList<int> stops = format.property(Tabs).value<QList<int>>();
    // Stops are read as triples; an incomplete trailing triple is ignored, and the leader is kept
    // only in the property, not shown.
    for (int i = 0; i + 2 < stops.size(); i += 3) tabs.append(QTextOption::Tab(pixels(stops[i]), tabType(static_cast<rtf::TabKind>(stops[i + 1]))));
    format.setTabPositions(tabs);
}

}  // namespace

// The change is merged first, so the display comes from the combined stored values and not from
// the change alone: setting Hidden on coloured text still turns it grey.
void applyCharFormat(QTextCharFormat& target, const CharFormat& format) {
    target.merge(charFormatChange(format));
    refreshCharDisplay(target);
}

// Only masked fields become properties, so merging the result leaves every other property of the
// target as it was.
QTextCharFormat charFormatChange(const CharFormat& format) {
    QTextCharFormat target;
    const std::uint32_t m = format.mask;
    const std::uint32_t e = format.effects;
    if (m & CFM_BOLD) target.setFontWeight(e & CFE_BOLD ? 700 : 400);
    // CFM_WEIGHT is applied after CFM_BOLD, so when both are masked the weight decides; a weight
    // of 0 or less means 400.
    if (m & CFM_WEIGHT) target.setFontWeight(format.weight > 0 ? format.weight : 400);
    if (m & CFM_ITALIC) target.setFontItalic(e & CFE_ITALIC);
    if (m & CFM_UNDERLINE) target.setProperty(Underline, bool(e & CFE_UNDERLINE));
    if (m & CFM_STRIKEOUT) target.setFontStrikeOut(e & CFE_STRIKEOUT);
    if (m & CFM_PROTECTED) target.setProperty(Protected, bool(e & CFE_PROTECTED));
    if (m & CFM_HIDDEN) target.setProperty(Hidden, bool(e & CFE_HIDDEN));
    if (m & CFM_DISABLED) target.setProperty(Disabled, bool(e & CFE_DISABLED));
    if (m & (CFM_SUPERSCRIPT | CFM_SUBSCRIPT)) {
        target.setVerticalAlignment(e & CFE_SUPERSCRIPT ? QTextCharFormat::AlignSuperScript
                                    : e & CFE_SUBSCRIPT ? QTextCharFormat::AlignSubScript
                                                        : QTextCharFormat::AlignNormal);
    }
    if (m & CFM_SIZE) {
        // Size is kept in twips for exact read-back and shown in points: 240 twips is 12 points.
        target.setProperty(TwipsSize, format.height);
        target.setFontPointSize(format.height / 20.0);
    }
    if (m & CFM_FACE) target.setFontFamilies(QStringList{format.faceName});
    if (m & CFM_COLOR) target.setProperty(Color, e & CFE_AUTOCOLOR ? kAutoColor : static_cast<int>(format.textColor & 0xFFFFFF));
    if (m & CFM_BACKCOLOR) target.setProperty(BackColor, e & CFE_AUTOBACKCOLOR ? kAutoColor : static_cast<int>(format.backColor & 0xFFFFFF));
    if (m & CFM_ALLCAPS) target.setFontCapitalization(e & CFE_ALLCAPS ? QFont::AllUppercase : QFont::MixedCase);
    if (m & CFM_CHARSET) target.setProperty(Charset, format.charset);
    // Pitch and family go with the face name under CFM_FACE, as clearDiffering also treats them.
    if (m & CFM_FACE) target.setProperty(PitchAndFamily, format.pitchAndFamily);
    return target;
}

// Starts from fallback and overrides only what the Qt format holds, so missing properties keep the
// defaults; the mask always comes back as CFM_ALL.
CharFormat charFormatOf(const QTextCharFormat& format, const CharFormat& fallback) {
    CharFormat result = fallback;
    result.mask = CFM_ALL;
    // A flag changes only when its property is present, so an absent property keeps the fallback's
    // bit.
    auto effect = [&](std::uint32_t bit, int property, bool value) {
        if (!format.hasProperty(property)) return;
        result.effects = value ? result.effects | bit : result.effects & ~bit;
    };
    if (format.hasProperty(QTextFormat::FontWeight)) result.weight = format.fontWeight();
    // Bold is read from a weight of 600 and up, so a semibold weight of 600 reads back as bold.
    effect(CFE_BOLD, QTextFormat::FontWeight, format.fontWeight() >= 600);
    effect(CFE_ITALIC, QTextFormat::FontItalic, format.fontItalic());
    effect(CFE_UNDERLINE, Underline, format.boolProperty(Underline));
    effect(CFE_STRIKEOUT, QTextFormat::FontStrikeOut, format.fontStrikeOut());
    effect(CFE_PROTECTED, Protected, format.boolProperty(Protected));
    effect(CFE_HIDDEN, Hidden, format.boolProperty(Hidden));
    effect(CFE_DISABLED, Disabled, format.boolProperty(Disabled));
    effect(CFE_SUPERSCRIPT, QTextFormat::TextVerticalAlignment, format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    effect(CFE_SUBSCRIPT, QTextFormat::TextVerticalAlignment, format.verticalAlignment() == QTextCharFormat::AlignSubScript);
    // Twips win over points, which can lose precision; 10.5 points alone rounds to 210 twips.
    if (format.hasProperty(TwipsSize)) {
        result.height = format.intProperty(TwipsSize);
    } else if (format.hasProperty(QTextFormat::FontPointSize)) {
        result.height = static_cast<int>(std::lround(format.fontPointSize() * 20));
    }
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first family is read back.
    if (!families.isEmpty()) result.faceName = families.first();
    if (format.hasProperty(Color)) {
        const int color = format.intProperty(Color);
        effect(CFE_AUTOCOLOR, Color, color == kAutoColor);
        if (color != kAutoColor) result.textColor = static_cast<std::uint32_t>(color);
    }
    if (format.hasProperty(BackColor)) {
        const int back = format.intProperty(BackColor);
        effect(CFE_AUTOBACKCOLOR, BackColor, back == kAutoColor);
        if (back != kAutoColor) result.backColor = static_cast<std::uint32_t>(back);
    }
    effect(CFE_ALLCAPS, QTextFormat::FontCapitalization, format.fontCapitalization() == QFont::AllUppercase);
    if (format.hasProperty(Charset)) result.charset = format.intProperty(Charset);
    if (format.hasProperty(PitchAndFamily)) result.pitchAndFamily = format.intProperty(PitchAndFamily);
    return result;
}

// Drops from the mask every field whose value differs from other's, so after pairwise calls only
// values both records share stay masked.
void clearDiffering(CharFormat& format, const CharFormat& other) {
    for (std::uint32_t bit :
         {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_HIDDEN, CFM_DISABLED, CFM_SUBSCRIPT, CFM_SUPERSCRIPT, CFM_ALLCAPS}) {
        if ((format.effects & bit) != (other.effects & bit)) format.mask &= ~bit;
    }
    if (format.height != other.height) format.mask &= ~CFM_SIZE;
    if (format.faceName != other.faceName || format.pitchAndFamily != other.pitchAndFamily) format.mask &= ~CFM_FACE;
    if (format.charset != other.charset) format.mask &= ~CFM_CHARSET;
    if (format.weight != other.weight) format.mask &= ~CFM_WEIGHT;
    // A colour differs when one side is automatic and the other is not, or when both are explicit
    // with different values; two automatic colours match whatever numbers they hold.
    if ((format.effects & CFE_AUTOCOLOR) != (other.effects & CFE_AUTOCOLOR) ||
        (!(format.effects & CFE_AUTOCOLOR) && format.textColor != other.textColor)) {
        format.mask &= ~CFM_COLOR;
    }
    if ((format.effects & CFE_AUTOBACKCOLOR) != (other.effects & CFE_AUTOBACKCOLOR) ||
        (!(format.effects & CFE_AUTOBACKCOLOR) && format.backColor != other.backColor)) {
        format.mask &= ~CFM_BACKCOLOR;
    }
}

EmbeddedPtr embeddedOf(const QTextCharFormat& format) {
    // Needs both an image format and the content property; an image without content gives null.
    if (!format.isImageFormat() || !format.hasProperty(EmbeddedContent)) return nullptr;
    return format.property(EmbeddedContent).value<EmbeddedPtr>();
}

// True for either one, a looser test than embeddedOf.
bool carriesEmbedded(const QTextCharFormat& format) { return format.hasProperty(EmbeddedContent) || format.isImageFormat(); }

// Returns a copy with the content and image properties removed, leaving an ordinary character
// format.
QTextCharFormat withoutEmbedded(QTextCharFormat format) {
    for (const int property : {int(EmbeddedContent), int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                               int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality)}) {
        format.clearProperty(property);
    }
    return format;
}

QTextCharFormat embeddedFormat(const EmbeddedPtr& embedded, QTextDocument& document, rtf::PixelBudget& budget) {
    const rtf::Picture* picture = std::get_if<rtf::Picture>(&embedded->content);
    // An object with a result picture shows that picture, and a picture shows itself; a bare
    // object gets the placeholder.
    if (const auto* object = std::get_if<rtf::Object>(&embedded->content); object && object->result) picture = &*object->result;
    QTextImageFormat format;
    format.setProperty(EmbeddedContent, QVariant::fromValue(embedded));
    // The resource name is built from the content's address, which differs for each live Embedded,
    // so each gets its own image resource.
    const QUrl name(QStringLiteral("embedded:%1").arg(reinterpret_cast<quintptr>(embedded.get())));
    format.setName(name.toString());
    rtf::Bitmap decoded;
    QImage image;
    if (picture && decodePicture(*picture, budget, decoded, image) == Decoded::Image) {
        // copy() gives the resource its own pixel data, apart from the local decode buffers.
        image = image.copy();
    } else {
        // A failed or missing decode shows a 32 by 32 light grey box.
        image = QImage(32, 32, QImage::Format_RGB32);
        image.fill(Qt::lightGray);
    }
    document.addResource(QTextDocument::ImageResource, name, image);
    double width = image.width();
    double height = image.height();
    // The shown size first takes the picture's goal size scaled by its percentages (scaleX 50
    // halves the goal width), then an object's own size, and otherwise the image's pixel size.
    if (picture && picture->goalWidth > 0 && picture->goalHeight > 0) {
        width = pixels(picture->goalWidth) * picture->scaleX / 100.0;
        height = pixels(picture->goalHeight) * picture->scaleY / 100.0;
    } else if (const auto* object = std::get_if<rtf::Object>(&embedded->content); object && object->width > 0 && object->height > 0) {
        width = pixels(object->width);
        height = pixels(object->height);
    }
    format.setWidth(width);
    format.setHeight(height);
    return format;
}

void applyParaFormat(QTextCursor& cursor, const ParaFormat& format) {
    // Starts from the block's current format, so unmasked fields keep what the block has; the
    // cursor's block gets the result.
    QTextBlockFormat block = cursor.blockFormat();
    const std::uint32_t m = format.mask;
    if (m & PFM_STARTINDENT) block.setProperty(StartIndent, format.startIndent);
    if (m & PFM_OFFSET) block.setProperty(Offset, format.offset);
    if (m & PFM_RIGHTINDENT) block.setProperty(RightIndent, format.rightIndent);
    if (m & PFM_SPACEBEFORE) block.setProperty(SpaceBefore, format.spaceBefore);
    if (m & PFM_SPACEAFTER) block.setProperty(SpaceAfter, format.spaceAfter);
    if (m & PFM_LINESPACING) {
        block.setProperty(LineSpacing, format.lineSpacing);
        block.setProperty(LineSpacingRule, format.lineSpacingRule);
        block.setProperty(ExactSpacing, format.exactSpacing);
    }
    // Whenever indents are set, the exact indents are set or removed too, so stale file values
    // never outlive a changed indent.
    if (m & (PFM_STARTINDENT | PFM_OFFSET)) {
        if (format.exactIndents) {
            block.setProperty(ExactIndents, QVariant::fromValue(QList<int>{format.exactIndents->left, format.exactIndents->first}));
        } else {
            block.clearProperty(ExactIndents);
        }
    }
    if (m & PFM_ALIGNMENT) {
        switch (format.alignment) {
        // AlignAbsolute keeps left and right from being mirrored in right-to-left text.
        case PFA_RIGHT: block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
        case PFA_CENTER: block.setAlignment(Qt::AlignHCenter); break;
        case PFA_JUSTIFY: block.setAlignment(Qt::AlignJustify); break;
        default: block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
        }
    }
    if (m & PFM_TABSTOPS) {
        QList<int> stops;
        // At most MAX_TAB_STOPS stops are stored, three ints each.
        for (int i = 0; i < std::clamp(format.tabCount, 0, MAX_TAB_STOPS); ++i) {
            stops << format.tabs[i].position << static_cast<int>(format.tabs[i].kind) << static_cast<int>(format.tabs[i].leader);
        }
        block.setProperty(Tabs, QVariant::fromValue(stops));
    }
    if (m & PFM_NUMBERING) {
        block.setProperty(Numbering, format.numbering);
        // The marker the paragraph has already (from the one before it) is kept when it is the same.
        MarkerPtr marker = block.property(NumberingMarker).value<MarkerPtr>();
        // A marker equal in texts and font is reused, so the paragraphs of a list keep pointing at
        // one record.
        if (!marker || !sameText(marker->textBefore, format.numberingTextBefore) || !sameText(marker->textAfter, format.numberingTextAfter) ||
            marker->font != format.numberingFont) {
            marker = std::make_shared<const NumberingMarkerDetails>(
                NumberingMarkerDetails{format.numberingTextBefore, format.numberingTextAfter, format.numberingFont});
        }
        block.setProperty(NumberingMarker, QVariant::fromValue(marker));
    }
    if (m & PFM_NUMBERINGSTART) block.setProperty(NumberingStart, format.numberingStart);
    if (m & PFM_NUMBERINGTAB) block.setProperty(NumberingTab, format.numberingTab);
    // Display values are recomputed after all properties are set, then the block format is
    // replaced as a whole.
    refreshBlockDisplay(block);
    cursor.setBlockFormat(block);
}

ParaFormat paraFormatOf(const QTextBlock& block) {
    // Reads every field back with mask PFM_ALL; absent properties come back as 0, and exact
    // indents only from a stored pair.
    const QTextBlockFormat format = block.blockFormat();
    ParaFormat result;
    result.mask = PFM_ALL;
    result.startIndent = format.intProperty(StartIndent);
    result.offset = format.intProperty(Offset);
    result.rightIndent = format.intProperty(RightIndent);
    result.spaceBefore = format.intProperty(SpaceBefore);
    result.spaceAfter = format.intProperty(SpaceAfter);
    result.lineSpacing = format.intProperty(LineSpacing);
    result.lineSpacingRule = format.intProperty(LineSpacingRule);
    result.exactSpacing = format.intProperty(ExactSpacing);
    if (const QList<int> exact = format.property(ExactIndents).value<QList<int>>(); exact.size() == 2) result.exactIndents = paragraphs::RtfIndents{exact[0], exact[1]};
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    // Any right bit means right alignment, then centre, then justify; everything else reads as
    // left.
    result.alignment = alignment & Qt::AlignRight ? PFA_RIGHT : alignment & Qt::AlignHCenter ? PFA_CENTER : alignment & Qt::AlignJustify ? PFA_JUSTIFY : PFA_LEFT;
    const QList<int> stops = format.property(Tabs).value<QList<int>>();
    for (int i = 0; i + 2 < stops.size() && result.tabCount < MAX_TAB_STOPS; i += 3) {
        result.tabs[result.tabCount++] = {stops[i], static_cast<rtf::TabKind>(stops[i + 1]), static_cast<rtf::TabLeader>(stops[i + 2])};
    }
    result.numbering = format.intProperty(Numbering);
    result.numberingStart = format.intProperty(NumberingStart);
    result.numberingTab = format.intProperty(NumberingTab);
    if (const MarkerPtr marker = format.property(NumberingMarker).value<MarkerPtr>()) {
        result.numberingTextBefore = marker->textBefore;
        result.numberingTextAfter = marker->textAfter;
        result.numberingFont = marker->font;
    }
    return result;
}

namespace {

QString letters(int number, char first) {
    QString text;
    // 1 gives a, 26 gives z, 27 gives aa and 28 gives ab; numbers below 1 count as 1.
    for (int n = std::max(number, 1); n > 0; n = (n - 1) / 26) text.prepend(QLatin1Char(static_cast<char>(first + (n - 1) % 26)));
    return text;
}

QString roman(int number) {
    static const std::pair<int, const char*> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                                                         {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString text;
    // Clamped to 1 through 3999; values are taken greedily from the largest, so 1994 gives
    // mcmxciv.
    int n = std::clamp(number, 1, 3999);
    for (const auto& [value, digit] : digits) {
        for (; n >= value; n -= value) text += QLatin1String(digit);
    }
    return text;
}

QString markerText(const ParaFormat& format, int number) {
    // Styles 2 to 6 put decimal, lower and upper letters, lower and upper roman between the before
    // and after texts; any other style is a bullet made from the before text alone.
    switch (format.numbering) {
    case 2: return format.numberingTextBefore + QString::number(number) + format.numberingTextAfter;
    case 3: return format.numberingTextBefore + letters(number, 'a') + format.numberingTextAfter;
    case 4: return format.numberingTextBefore + letters(number, 'A') + format.numberingTextAfter;
    case 5: return format.numberingTextBefore + roman(number) + format.numberingTextAfter;
    case 6: return format.numberingTextBefore + roman(number).toUpper() + format.numberingTextAfter;
    default: break;
    }
    return shownBullet(format.numberingTextBefore, format.numberingFont);
}

}  // namespace

namespace {

// The glyphs of the symbol fonts that bullets are written in, as Unicode: Symbol's and
// Wingdings' bullet shapes.
const std::map<char16_t, char16_t>& symbolGlyphs() {
    static const std::map<char16_t, char16_t> glyphs = {{0xB7, 0x2022}, {0xA8, 0x2666}, {0xA7, 0x2663}, {0xA9, 0x2665}, {0xAA, 0x2660},
                                                        {0xB0, 0x00B0}, {0xD7, 0x22C5}, {0xE0, 0x25CA}, {0x2D, 0x2212}, {0x2A, 0x2217}};
    return glyphs;
}

const std::map<char16_t, char16_t>& wingdingsGlyphs() {
    static const std::map<char16_t, char16_t> glyphs = {{0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x71, 0x2751}, {0x75, 0x25C6}, {0x76, 0x2756},
                                                        {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD8, 0x27A2}, {0xFC, 0x2714}, {0x9F, 0x2022}};
    return glyphs;
}

// Wingdings is matched by name prefix, Symbol by exact name or charset 2; any other font has no
// table.
const std::map<char16_t, char16_t>* glyphsOf(const std::optional<rtf::Font>& font) {
    if (!font) return nullptr;
    const QString name = QString::fromStdString(font->name).trimmed();
    if (name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive)) return &wingdingsGlyphs();
    if (font->charset == 2 || name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) return &symbolGlyphs();
    return nullptr;
}

}  // namespace

QString shownBullet(const QString& text, const std::optional<rtf::Font>& font) {
    static const QString dot(QChar(0x2022));
    const auto* glyphs = glyphsOf(font);
    // Without a table, a before text of one to four characters is shown as it is, and anything
    // else as a dot.
    if (!glyphs) return !text.isEmpty() && text.size() <= 4 ? text : dot;
    // A symbol font's glyph numbers, as bytes or in the private area that stands for them.
    QString shown;
    for (const QChar c : text) {
        // A code from F000 to F0FF has F000 taken off first, so F041 looks up 41; one unknown
        // character makes the whole bullet a dot.
        const char16_t glyph = c.unicode() >= 0xF000 && c.unicode() <= 0xF0FF ? c.unicode() - 0xF000 : c.unicode();
        const auto found = glyphs->find(glyph);
        if (found == glyphs->end()) return dot;
        shown += QChar(found->second);
    }
    return !shown.isEmpty() && shown.size() <= 4 ? shown : dot;
}

// Start and tab count as well as the style, so a list restarting at a new number is a different
// list.
bool sameNumbering(const ParaFormat& a, const ParaFormat& b) {
    return a.numbering == b.numbering && a.numberingStart == b.numberingStart && a.numberingTab == b.numberingTab &&
           sameText(a.numberingTextBefore, b.numberingTextBefore) && sameText(a.numberingTextAfter, b.numberingTextAfter) &&
           a.numberingFont == b.numberingFont;
}

// Paints the marker of each numbered paragraph that falls in the area, using whichever layout the
// document has.
void drawNumbering(QPainter& painter, const QTextDocument& document, const QRectF& area) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // The window's layout places its paragraphs on demand; a printed copy has Qt's, which keeps
    // every paragraph's lines.
    const auto* own = qobject_cast<const RichTextLayout*>(layout);
    auto firstLine = [own](const QTextBlock& block) -> std::optional<RichTextLayout::FirstLine> {
        if (own) return own->firstLine(block);
        const QTextLayout* blockLayout = block.layout();
        if (blockLayout->lineCount() == 0) return std::nullopt;
        const QTextLine line = blockLayout->lineAt(0);
        return RichTextLayout::FirstLine{blockLayout->position(), blockLayout->position().y() + blockLayout->boundingRect().bottom(), line.y(),
                                         line.ascent()};
    };
    const int first = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
    QTextBlock block = document.findBlock(std::max(first, 0));
    // While Qt is still laying the text out, its hit test can answer a block below the area's
    // top: the area starts at the first block that reaches into it.
    auto reachesArea = [&](const QTextBlock& candidate) {
        const auto line = firstLine(candidate);
        return line && line->bottom > area.top();
    };
    while (block.previous().isValid() && reachesArea(block.previous())) block = block.previous();
    // The number of the first paragraph drawn counts the list's paragraphs before it.
    // A list's paragraphs mostly share one block format, whose values are read once.
    int number = 0;
    ParaFormat previous;
    int checkedIndex = -1;
    // Counts the same list's paragraphs above the first one drawn; paraFormatOf is skipped while
    // block format indexes repeat, and the first unnumbered or different paragraph stops the
    // count.
    for (QTextBlock before = block.previous(); before.isValid(); before = before.previous()) {
        if (before.blockFormatIndex() != checkedIndex) {
            const ParaFormat format = paraFormatOf(before);
            if (format.numbering == 0) break;
            if (number == 0) previous = format;
            if (!sameNumbering(format, previous)) break;
            checkedIndex = before.blockFormatIndex();
        }
        ++number;
    }
    for (; block.isValid(); block = block.next()) {
        const auto line = firstLine(block);
        // Below the part laid out so far no block has a place yet.
        if (!line && block.isVisible()) break;
        if (line && line->position.y() > area.bottom()) break;
        const ParaFormat format = paraFormatOf(block);
        // An unnumbered paragraph ends the list, so the next numbered one starts again at 1.
        if (format.numbering == 0) {
            number = 0;
            continue;
        }
        // With three same-numbered paragraphs above, number is 3 on entry and the first drawn gets
        // 4; a change of numbering restarts at 1.
        number = number > 0 && sameNumbering(format, previous) ? number + 1 : 1;
        previous = format;
        // Blocks without a line yet, such as hidden ones, still advance the count but draw
        // nothing.
        if (!line) continue;
        const QPointF position = line->position;
        // The marker takes the font of the paragraph's first fragment, or the document's default
        // for an empty paragraph.
        QFont font = block.begin().atEnd() ? document.defaultFont() : block.begin().fragment().charFormat().font();
        // A bullet of a symbol font is drawn as its Unicode shape in the text's font.
        if (format.numberingFont && format.numbering == PFN_BULLET && !glyphsOf(format.numberingFont))
            font.setFamily(QString::fromStdString(format.numberingFont->name));
        painter.save();
        painter.setFont(font);
        // number - 1 is the paragraph's zero-based place in the list, which listNumber turns into
        // its number from the start value.
        const QString marker = markerText(format, paragraphs::listNumber(format.numberingStart, number - 1));
        // Drawn at the start indent from the block's left edge, on the first line's baseline.
        painter.drawText(QPointF(position.x() + pixels(format.startIndent), position.y() + line->y + line->ascent), marker);
        painter.restore();
    }
}

void clearDiffering(ParaFormat& format, const ParaFormat& other) {
    // A numbering difference clears all three numbering bits together.
    if (!sameNumbering(format, other)) format.mask &= ~(PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGTAB);
    if (format.startIndent != other.startIndent) format.mask &= ~PFM_STARTINDENT;
    if (format.offset != other.offset) format.mask &= ~PFM_OFFSET;
    // Equal indents from different numbers in the file (clamped) are not one value either.
    if (format.exactIndents != other.exactIndents) format.mask &= ~(PFM_STARTINDENT | PFM_OFFSET);
    if (format.rightIndent != other.rightIndent) format.mask &= ~PFM_RIGHTINDENT;
    if (format.alignment != other.alignment) format.mask &= ~PFM_ALIGNMENT;
    // Tabs compare by count first, then over the first tabCount stops.
    if (format.tabCount != other.tabCount || !std::equal(format.tabs.begin(), format.tabs.begin() + format.tabCount, other.tabs.begin())) {
        format.mask &= ~PFM_TABSTOPS;
    }
    if (format.spaceBefore != other.spaceBefore) format.mask &= ~PFM_SPACEBEFORE;
    if (format.spaceAfter != other.spaceAfter) format.mask &= ~PFM_SPACEAFTER;
    if (format.lineSpacing != other.lineSpacing || format.lineSpacingRule != other.lineSpacingRule || format.exactSpacing != other.exactSpacing) {
        format.mask &= ~PFM_LINESPACING;
    }
}

}  // namespace richedit
