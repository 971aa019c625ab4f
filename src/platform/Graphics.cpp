/*
 * Graphics on QImage for the picture components. TGraphic carries the shared plumbing: files and
 * equality go through the virtual SaveToStream and LoadFromStream, and state changes reach
 * OnChange through Changed. TBitmap keeps a QImage with a pixel format and a monochrome flag, and
 * holds palette depths as Format_Indexed8. It writes BMP by hand and reads BMP through the DIB
 * decoder. TPicture picks a graphic class from two process-wide registries, one keyed by
 * lower-case file extension and one by clipboard MIME type, and falls back to a bitmap.
 */
#include "platform/Graphics.h"

#include "bitmaps/Dib.h"
#include "bitmaps/LittleEndian.h"
#include "textfiles/Files.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <cstring>
#include <unordered_map>
#include <vector>

// Red goes in the low byte, green in the next and blue in the third, so qRgb(0x12, 0x34, 0x56)
// gives 0x563412. Alpha is dropped.
TColor colorOfRgb(QRgb rgb) {
    return static_cast<TColor>(qRed(rgb)) | static_cast<TColor>(qGreen(rgb)) << 8 | static_cast<TColor>(qBlue(rgb)) << 16;
}

// The inverse of colorOfRgb: the top byte is ignored and the result is opaque.
QRgb rgbOfColor(TColor colour) { return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF)); }

// Keeps the low three bytes, so any flag byte above them is cleared.
TColor ColorToRGB(TColor colour) { return colour & 0xFFFFFF; }

// Works on an ARGB32 copy so that each pixel is one QRgb with an alpha byte. Matching compares
// only red, green and blue, and a matching pixel becomes fully transparent (0).
QImage imageWithColorLeftOut(const QImage& image, TColor colour) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb left = rgbOfColor(ColorToRGB(colour)) & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == left) line[x] = 0;
        }
    }
    return masked;
}

// --- TGraphic

void TGraphic::refuseAssignment(const TGraphic* source) const {
    // Always throws, so callers need nothing after the call.
    throw EInvalidGraphicOperation(QStringLiteral("Cannot assign a %1 to a %2")
                                       .arg(QLatin1String(source ? source->ClassName() : "nil"), QLatin1String(ClassName()))
                                       .toStdString());
}

void TGraphic::Assign(const TGraphic* source) {
    // A null source is refused here rather than dereferenced. Otherwise the call is handed to the
    // source, so a source class can override AssignTo to fill a destination that does not know it.
    if (!source) refuseAssignment(source);
    source->AssignTo(*this);
}

void TGraphic::AssignTo(TGraphic& dest) const { dest.refuseAssignment(this); }

bool TGraphic::Equals(const TGraphic* graphic) {
    // The class names are compared by content, not by pointer.
    if (!graphic || std::string_view(graphic->ClassName()) != ClassName()) return false;
    // The cast is needed because GetEmpty and SaveToStream are non-const virtuals.
    auto* other = const_cast<TGraphic*>(graphic);
    // Two empty graphics of the same class are equal, and an empty one never equals a full one, so
    // nothing empty is ever saved for comparison.
    if (GetEmpty() || other->GetEmpty()) return GetEmpty() && other->GetEmpty();
    QByteArray mine;
    QByteArray theirs;
    QBuffer a(&mine);
    QBuffer b(&theirs);
    a.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    // Both sides are saved to memory and compared byte for byte. Two bitmaps that draw alike but
    // save different palettes therefore compare unequal.
    SaveToStream(a);
    other->SaveToStream(b);
    return mine == theirs;
}

void TGraphic::SetTransparent(bool transparent) {
    // Setting the same value does nothing, so OnChange fires only on a real change.
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Changed();
}

void TGraphic::Changed() {
    if (OnChange) OnChange(*this);
}

void TGraphic::Progress(TProgressStage stage, int percent, const QString& message) {
    if (OnProgress) OnProgress(*this, stage, percent, message);
}

void TGraphic::LoadFromFile(const QString& fileName) {
    // The whole file is read into memory first, and the class loads from a read-only buffer over
    // those bytes.
    std::optional<QByteArray> bytes = textfiles::readWholeFile(fileName);
    if (!bytes) throw EInvalidGraphic(QStringLiteral("Cannot open file \"%1\"").arg(fileName).toStdString());
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TGraphic::SaveToFile(const QString& fileName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The graphic is saved to memory in full before the file is touched, so a SaveToStream that
    // throws leaves the existing file as it was.
    SaveToStream(buffer);
    QString reason;
    if (!textfiles::writeFileAtomically(fileName, bytes, &reason))
        throw EInvalidGraphic(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, reason).toStdString());
}

QImage TGraphic::toImage() {
    QImage image(GetWidth(), GetHeight(), QImage::Format_ARGB32_Premultiplied);
    // A zero width or height gives a null image, which is returned without painting.
    if (image.isNull()) return image;
    // Areas that Draw leaves untouched stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Draw(painter, image.rect());
    painter.end();
    return image;
}

// --- TBitmap

namespace {

// These are the sizes of the BMP file header and the info header the writer emits; the colour
// table and then the pixels follow them.
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// Every format other than the three palette ones is saved at 24 bits, including pfDevice, pf16bit
// and pf32bit.
int bitsOf(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    default: return 24;
    }
}

// Maps a bit count read from a file back to a format; a depth such as 2 becomes pfCustom.
TPixelFormat formatOfBits(int bits) {
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
    }
}

// Writes the low `bytes` bytes of value, least significant first, into a string already big
// enough; the string is never grown.
void putLittleEndian(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The colour tables a depth stands for when true colour is brought down to it.
QList<QRgb> standardPalette(int bits) {
    // One bit gets black and white. Otherwise there are sixteen entries: bit 0 is red, bit 1
    // green, bit 2 blue, and bit 3 lifts each channel from 128 to 255. Entry 7 is (192, 192, 192)
    // and entry 8 is (128, 128, 128). For example, 9 gives (255, 0, 0) and 3 gives (128, 128, 0).
    if (bits == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i) {
        const int level = i & 8 ? 255 : 128;
        table.push_back(i == 7 ? qRgb(192, 192, 192) : i == 8 ? qRgb(128, 128, 128) : qRgb(i & 1 ? level : 0, i & 2 ? level : 0, i & 4 ? level : 0));
    }
    return table;
}

QImage indexedImage(const QImage& image, int bits) {
    // An indexed image that is already small enough is kept with its palette; a 16-colour Indexed8
    // image asked for 4 bits is returned untouched.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= (1 << bits)) return image;
    // For 8 bits Qt builds the palette itself, with dithering avoided.
    if (bits == 8) return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // For 1 and 4 bits the pixels are mapped onto the fixed table, still one index per byte in
    // Format_Indexed8.
    return image.convertToFormat(QImage::Format_Indexed8, standardPalette(bits), Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

TBitmap::TBitmap(QImage image, TPixelFormat format) { SetImage(std::move(image), format); }

void TBitmap::SetImage(QImage image, TPixelFormat format) {
    image_ = std::move(image);
    format_ = format;
    monochrome_ = format == pf1bit;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    // With no pixels, or with the same format, only the recorded format changes and no OnChange
    // fires.
    if (format == format_ || image_.isNull()) {
        format_ = format;
        return;
    }
    const int bits = bitsOf(format);
    // Palette depths become indexed images and all other formats become RGB32, so pf16bit and
    // pf32bit are held the same way.
    image_ = bits <= 8 ? indexedImage(image_, bits) : image_.convertToFormat(QImage::Format_RGB32);
    format_ = format;
    monochrome_ = format == pf1bit;
    Changed();
}

void TBitmap::SetMonochrome(bool monochrome) {
    if (monochrome == monochrome_) return;
    // Turning monochrome on reduces the image to two colours through SetPixelFormat. Turning it
    // off goes to true colour and pfDevice, not back to the earlier format.
    if (monochrome) {
        SetPixelFormat(pf1bit);
    } else {
        image_ = image_.convertToFormat(QImage::Format_RGB32);
        format_ = pfDevice;
        monochrome_ = false;
        Changed();
    }
}

TColor TBitmap::TransparentColor() const {
    // An explicit colour wins. With clDefault the pixel at x 0 in the last row is read, and a null
    // image returns clDefault itself.
    if (transparentColor_ != clDefault || image_.isNull()) return transparentColor_;
    return colorOfRgb(image_.pixel(0, image_.height() - 1));
}

TColor TBitmap::NearestColor(TColor colour) const {
    // Only an indexed image has a palette to snap to, so a true-colour image returns the colour
    // unchanged.
    if (image_.format() != QImage::Format_Indexed8 || image_.colorCount() == 0) return colour;
    const QRgb wanted = rgbOfColor(colour);
    QRgb best = image_.color(0);
    int bestDistance = -1;
    for (QRgb entry : image_.colorTable()) {
        const int dr = qRed(entry) - qRed(wanted), dg = qGreen(entry) - qGreen(wanted), db = qBlue(entry) - qBlue(wanted);
        const int distance = dr * dr + dg * dg + db * db;
        // Uses the squared distance over red, green and blue, and on a tie the earlier entry
        // stays. Wanting (250, 10, 10) against (255, 0, 0) gives 25 + 100 + 100 = 225.
        if (bestDistance < 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return colorOfRgb(best);
}

std::string TBitmap::SaveToBmp() const {
    // The monochrome flag forces 1 bit whatever format is recorded.
    const int bits = monochrome_ ? 1 : bitsOf(format_);
    const QImage image = bits <= 8 ? indexedImage(image_, bits) : image_.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // A full table of 2^bits entries is always written, and entries the image lacks stay zero.
    const std::size_t entries = bits <= 8 ? std::size_t{1} << bits : 0;
    // Rows are padded to a multiple of 4 bytes. Five pixels at 4 bits are 20 bits, and (20 + 31) /
    // 32 * 4 = 4 bytes; at 24 bits the same row takes 16 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32 * 4;
    const std::size_t pixelsAt = kFileHeaderSize + kInfoHeaderSize + entries * 4;
    // The buffer starts zero-filled, which the 4- and 1-bit packing below relies on because it ORs
    // bits into place.
    std::string bmp(pixelsAt + rowBytes * static_cast<std::size_t>(height), '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The header fields are the total size at offset 2 and the pixel offset at 10. Then come the
    // info header size, width, positive height, one plane and the bit count. Compression at offset
    // 16 stays 0.
    putLittleEndian(bmp, 2, static_cast<std::uint32_t>(bmp.size()), 4);
    putLittleEndian(bmp, 10, static_cast<std::uint32_t>(pixelsAt), 4);
    putLittleEndian(bmp, kFileHeaderSize, kInfoHeaderSize, 4);
    putLittleEndian(bmp, kFileHeaderSize + 4, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(bmp, kFileHeaderSize + 8, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(bmp, kFileHeaderSize + 12, 1, 2);
    putLittleEndian(bmp, kFileHeaderSize + 14, static_cast<std::uint32_t>(bits), 2);
    putLittleEndian(bmp, kFileHeaderSize + 20, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(height)), 4);
    // Table entries are stored blue, green, red with a zero fourth byte, and the colorCount bound
    // leaves any further entries zero.
    for (std::size_t index = 0; index < entries && index < static_cast<std::size_t>(image.colorCount()); ++index) {
        const QRgb colour = image.color(static_cast<int>(index));
        const std::size_t at = kFileHeaderSize + kInfoHeaderSize + index * 4;
        bmp[at] = static_cast<char>(qBlue(colour));
        bmp[at + 1] = static_cast<char>(qGreen(colour));
        bmp[at + 2] = static_cast<char>(qRed(colour));
    }
    for (int y = 0; y < height; ++y) {
        // A positive height stores the bottom row first, so image row y goes to file row height -
        // 1 - y.
        char* row = bmp.data() + pixelsAt + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                // The image is RGB32 here, so each QRgb is written out as blue, green, red.
                const QRgb colour = reinterpret_cast<const QRgb*>(line)[x];
                row[x * 3] = static_cast<char>(qBlue(colour));
                row[x * 3 + 1] = static_cast<char>(qGreen(colour));
                row[x * 3 + 2] = static_cast<char>(qRed(colour));
            } else if (bits == 8) {
                row[x] = static_cast<char>(line[x]);
            } else if (bits == 4) {
                // Two pixels go in each byte, with the even pixel in the high nibble; pixel 3 with
                // index 5 sets the low nibble of byte 1.
                row[x / 2] = static_cast<char>(row[x / 2] | (line[x] & 15) << (x % 2 == 0 ? 4 : 0));
            } else {
                // Eight pixels go in each byte, with the leftmost in bit 7; pixel 10 goes to byte
                // 1, bit 5.
                row[x / 8] = static_cast<char>(row[x / 8] | (line[x] & 1) << (7 - x % 8));
            }
        }
    }
    return bmp;
}

void TBitmap::LoadFromBmp(std::string_view bmp) {
    // Requires the 14-byte file header and room for a 40-byte info header before the DIB helpers
    // see the data.
    if (bmp.size() < kFileHeaderSize + kInfoHeaderSize || bmp.substr(0, 2) != "BM") throw EInvalidGraphic("Bitmap image is not valid");
    const std::optional<std::string> dib = rtf::dibOfBitmapFile(bmp);
    if (!dib) throw EInvalidGraphic("Bitmap image is not valid");
    const std::optional<std::int64_t> pixels = rtf::dibPixels(*dib);
    // The pixel count is checked against the cap before decodeDib runs.
    if (!pixels || *pixels > rtf::kMaxPicturePixels) throw EInvalidGraphic("Bitmap image is not valid");
    const std::optional<rtf::Bitmap> decoded = rtf::decodeDib(*dib);
    if (!decoded) throw EInvalidGraphic("Bitmap image is not valid");
    // Offset 14 of the DIB's info header is its bit count, which picks the format and decides
    // whether a palette is rebuilt.
    const int bits = static_cast<int>(littleendian::readU16(*dib, 14));
    QImage image(decoded->width, decoded->height, QImage::Format_RGB32);
    // Each decoded row is width four-byte pixels, copied straight into the RGB32 scan line.
    for (int y = 0; y < decoded->height; ++y) {
        std::memcpy(image.scanLine(y), decoded->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(decoded->width),
                    static_cast<std::size_t>(decoded->width) * 4);
    }
    TPixelFormat format = formatOfBits(bits);
    if (bits <= 8) {
        // The palette as it stands between the headers and the pixels; each pixel the first
        // entry of its colour.
        const std::uint32_t headerSize = littleendian::readU32(*dib, 0);
        // This is the pixel offset from the file header of the whole stream, not from the DIB.
        const std::uint32_t pixelsAt = littleendian::readU32(bmp, 10);
        // The table size is capped by the room before the pixels: an 8-bit file with a 40-byte
        // header whose pixels start at 118 holds (118 - 14 - 40) / 4 = 16 entries, not 256.
        std::size_t entries = std::size_t{1} << bits;
        // An offset of 0 puts the pixels right after a whole table.
        if (pixelsAt != 0) entries = std::min<std::size_t>(entries, (pixelsAt - kFileHeaderSize - headerSize) / 4);
        QList<QRgb> table;
        std::unordered_map<QRgb, int> indexOf;
        // The loop also stops at the end of the stream, so a truncated table yields fewer entries.
        for (std::size_t index = 0; index < entries && kFileHeaderSize + headerSize + index * 4 + 3 < bmp.size(); ++index) {
            const std::size_t at = kFileHeaderSize + headerSize + index * 4;
            const QRgb colour = qRgb(static_cast<std::uint8_t>(bmp[at + 2]), static_cast<std::uint8_t>(bmp[at + 1]), static_cast<std::uint8_t>(bmp[at]));
            indexOf.emplace(colour, static_cast<int>(table.size()));
            table.push_back(colour);
        }
        // An empty table gets one black entry so that every index written below is valid.
        if (table.isEmpty()) table.push_back(qRgb(0, 0, 0));
        QImage indexed(image.width(), image.height(), QImage::Format_Indexed8);
        indexed.setColorTable(table);
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* to = indexed.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // The decoded pixel is made opaque to match the qRgb keys, and a colour missing
                // from the table falls to index 0.
                const auto found = indexOf.find(from[x] | 0xFF000000);
                to[x] = static_cast<uchar>(found == indexOf.end() ? 0 : found->second);
            }
        }
        image = std::move(indexed);
    }
    SetImage(std::move(image), format);
}

void TBitmap::Assign(const TGraphic* source) {
    // Bitmap to bitmap copies pixels and settings directly. SetTransparent fires OnChange when the
    // flag differs, and the call below fires it again.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        image_ = bitmap->image_;
        format_ = bitmap->format_;
        monochrome_ = bitmap->monochrome_;
        transparentColor_ = bitmap->transparentColor_;
        // The cast is needed because GetTransparent is a non-const virtual.
        SetTransparent(const_cast<TBitmap*>(bitmap)->GetTransparent());
        Changed();
        return;
    }
    // A null source clears this bitmap where the base class would refuse; any other class goes
    // through the base's AssignTo dispatch.
    if (!source) {
        SetImage(QImage());
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::Draw(QPainter& canvas, const QRect& rect) {
    if (GetEmpty()) return;
    // Transparent drawing builds a fresh masked copy on each call, and the image is scaled to
    // rect.
    canvas.drawImage(rect, GetTransparent() ? imageWithColorLeftOut(image_, TransparentColor()) : image_);
}

void TBitmap::SetWidth(int width) {
    // The top-left pixels are kept, and area beyond the old image is filled with zero by
    // QImage::copy. From a null image the height is zero, so the bitmap stays empty.
    image_ = image_.isNull() ? QImage(width, 0, QImage::Format_RGB32) : image_.copy(0, 0, width, image_.height());
    Changed();
}

void TBitmap::SetHeight(int height) {
    image_ = image_.isNull() ? QImage(0, height, QImage::Format_RGB32) : image_.copy(0, 0, image_.width(), height);
    Changed();
}

void TBitmap::LoadFromStream(QIODevice& stream) {
    // Reads to the end of the device, so the stream must hold nothing after the bitmap.
    const QByteArray bytes = stream.readAll();
    LoadFromBmp(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TBitmap::SaveToStream(QIODevice& stream) {
    const std::string bmp = SaveToBmp();
    stream.write(bmp.data(), static_cast<qint64>(bmp.size()));
}

void TBitmap::LoadFromClipboardFormat(const QMimeData& data) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) throw EInvalidGraphic("Unsupported clipboard format");
    // Any image the clipboard can give is taken as RGB32 with the format pfDevice.
    SetImage(image.convertToFormat(QImage::Format_RGB32));
}

void TBitmap::SaveToClipboardFormat(QMimeData& data) {
    // An empty bitmap leaves data without any format.
    if (!GetEmpty()) data.setImageData(image_.convertToFormat(QImage::Format_RGB32));
}

// --- TPicture

namespace {

// One registry entry: className is what UnregisterGraphicClass matches, and factory makes a fresh
// graphic.
struct Registration {
    QString key;  // extension or clipboard format
    QString description;
    std::string className;
    TPicture::Factory factory;
};

// These are function-local statics, so each registry exists on first use whatever the order of
// start-up calls.
std::vector<Registration>& fileFormats() {
    static std::vector<Registration> formats;
    return formats;
}

std::vector<Registration>& clipboardFormats() {
    static std::vector<Registration> formats;
    return formats;
}

void registerIn(std::vector<Registration>& formats, Registration registration) {
    // A key registered again replaces the old entry, which moves to the end of the list.
    std::erase_if(formats, [&](const Registration& old) { return old.key == registration.key; });
    formats.push_back(std::move(registration));
}

const Registration* fileFormat(const QString& extension) {
    for (const Registration& format : fileFormats()) {
        // Keys are stored lower-case, so "BMP" finds the "bmp" entry.
        if (format.key == extension.toLower()) return &format;
    }
    return nullptr;
}

}  // namespace

void TPicture::RegisterFileFormat(const QString& extension, const QString& description, const char* className, Factory factory) {
    registerIn(fileFormats(), {extension.toLower(), description, className, std::move(factory)});
}

void TPicture::RegisterClipboardFormat(const QString& mimeType, const char* className, Factory factory) {
    // MIME types are kept as given and matched through hasFormat.
    registerIn(clipboardFormats(), {mimeType, {}, className, std::move(factory)});
}

void TPicture::UnregisterGraphicClass(const char* className) {
    for (auto* formats : {&fileFormats(), &clipboardFormats()}) {
        // Removes the class from both registries, comparing className by content.
        std::erase_if(*formats, [&](const Registration& format) { return format.className == className; });
    }
}

TPicture::Factory TPicture::FileFormat(const QString& extension) {
    const Registration* format = fileFormat(extension);
    return format ? format->factory : Factory();
}

QString TPicture::FileFormatDescription(const QString& extension) {
    const Registration* format = fileFormat(extension);
    return format ? format->description : QString();
}

void TPicture::LoadFromFile(const QString& fileName) {
    // The extension is the text after the last dot, so "photo.JPG" looks up "jpg".
    if (const Factory factory = FileFormat(QFileInfo(fileName).suffix())) {
        std::unique_ptr<TGraphic> graphic = factory();
        // The new graphic replaces the current one only once it has loaded, so a load that throws
        // leaves the picture unchanged.
        graphic->LoadFromFile(fileName);
        graphic_ = std::move(graphic);
        return;
    }
    // Without a registration, the file goes to loadPictureFile and the result is wrapped in a
    // bitmap.
    graphic_ = std::make_unique<TBitmap>(loadPictureFile(fileName));
}

void TPicture::LoadFromClipboardFormat(const QMimeData& data) {
    // When the data holds several formats, the earliest registration wins; a re-registered format
    // counts as the newest.
    for (const Registration& format : clipboardFormats()) {
        if (!data.hasFormat(format.key)) continue;
        std::unique_ptr<TGraphic> graphic = format.factory();
        graphic->LoadFromClipboardFormat(data);
        graphic_ = std::move(graphic);
        return;
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromClipboardFormat(data);
    graphic_ = std::move(bitmap);
}

void ClipboardAssign(TGraphic* graphic) {
    // The graphic's formats are made before the clipboard is touched, so a graphic that fails
    // leaves the clipboard as it was.
    auto data = std::make_unique<QMimeData>();
    if (graphic) graphic->SaveToClipboardFormat(*data);
    // The clipboard takes ownership of the released data.
    QGuiApplication::clipboard()->setMimeData(data.release());
}
