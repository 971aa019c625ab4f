/*
 * Reads and writes the contents of RTF \object groups. objectData turns the {\*\objdata} hex or
 * \bin bytes into raw bytes, and readOle1Object parses those into an Ole1Object. For the Package
 * class, readPackage then parses the native data into a file package; objectContents chains these
 * steps and leaves the object Opaque at the first failure. In the other direction, packageObject
 * and linkObject build an Ole1Object, serialise it with writePackage and writeOle1Object, and wrap
 * the hex in a new group with an icon as its result. ByteReader checks each field against the
 * bytes left, the put helpers write little-endian, and names go through windows-1251 and UTF-16.
 */
#include "rtf/ObjectData.h"

#include "bitmaps/LittleEndian.h"
#include "codepages/CodePages.h"
#include "rtf/RtfWriter.h"

#include <limits>

namespace rtf {

using littleendian::readU16;
using littleendian::readU32;

namespace {

// Each line of \objdata holds 64 bytes as 128 hex digits after a CRLF.
constexpr std::size_t kHexBytesPerLine = 64;
constexpr std::uint32_t kPackageSignature = 2;
constexpr std::uint32_t kPackageEmbeddedFile = 3;
constexpr std::string_view kObjectDataWord = "\\objdata";

// Returns -1 for any character that is not a hex digit; callers treat that as unreadable data.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A control word at `pos` (just after its backslash): its name and numeric parameter; `pos`
// moves past it and its delimiting blank.
struct ControlWord {
    std::string_view name;
    std::uint64_t parameter = 0;
    bool hasParameter = false;
};

// Only the first 12 digits count toward the parameter, so it stays below 10^12 and cannot
// overflow; later digits are consumed and ignored. A leading '-' is stepped over, and the
// parameter keeps only the magnitude.
ControlWord readWord(std::string_view text, std::size_t& pos) {
    ControlWord word;
    const std::size_t start = pos;
    while (pos < text.size() && isLetter(text[pos])) ++pos;
    word.name = text.substr(start, pos - start);
    if (pos < text.size() && text[pos] == '-') ++pos;
    int digits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        if (digits++ < 12) word.parameter = word.parameter * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        word.hasParameter = true;
        ++pos;
    }
    // One space after the word is its delimiter and belongs to it.
    if (pos < text.size() && text[pos] == ' ') ++pos;
    return word;
}

// The end of the group that opens at `open` (its closing brace), stepping over escapes and
// \bin runs; npos when it does not close.
std::size_t groupEnd(std::string_view text, std::size_t open) {
    // Counts brace depth from the opening brace; e.g. "{a{b}c}" opened at 0 returns 6.
    int depth = 0;
    std::size_t pos = open;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) return pos - 1;
        } else if (c == '\\' && pos < text.size()) {
            // A control symbol such as \{ or \} skips its next character, so an escaped brace does
            // not change the depth.
            if (!isLetter(text[pos])) {
                ++pos;
                continue;
            }
            const ControlWord word = readWord(text, pos);
            if (word.name == "bin") {
                // The bytes of a \bin run are skipped whole, so braces inside binary data are not
                // counted. A run longer than the rest of the text ends the search with npos.
                if (word.parameter > text.size() - pos) return std::string_view::npos;
                pos += static_cast<std::size_t>(word.parameter);
            }
        }
    }
    return std::string_view::npos;
}

// Reads the little-endian fields of a byte string, each checked against what is left.
class ByteReader {
public:
    // A read that finds too few bytes left returns false and leaves the position unchanged, so a
    // truncated record fails instead of reading past the end.
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool u16(std::uint32_t& value) {
        if (left() < 2) return false;
        value = readU16(bytes_, pos_);
        pos_ += 2;
        return true;
    }
    bool u32(std::uint32_t& value) {
        if (left() < 4) return false;
        value = readU32(bytes_, pos_);
        pos_ += 4;
        return true;
    }
    bool bytes(std::size_t count, std::string& out) {
        if (left() < count) return false;
        out.assign(bytes_.substr(pos_, count));
        pos_ += count;
        return true;
    }
    // A u32 length that counts the NUL ending the string; 0 is the empty string.
    bool lengthPrefixed(std::string& out) {
        std::uint32_t length = 0;
        if (!u32(length) || !bytes(length, out)) return false;
        if (!out.empty()) {
            // Only a string whose last byte is NUL is accepted; it is then cut at its first NUL.
            if (out.back() != '\0') return false;
            // A C string: it ends at its first NUL.
            out.resize(out.find('\0'));
        }
        return true;
    }
    bool nulTerminated(std::string& out) {
        const std::size_t end = bytes_.find('\0', pos_);
        // A string with no NUL before the end fails.
        if (end == std::string_view::npos) return false;
        out.assign(bytes_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return true;
    }
    bool utf16(std::u16string& out) {
        std::uint32_t count = 0;
        // Comparing with left()/2 rejects a count that runs past the data before any units are
        // read, and keeps 2 * count from overflowing.
        if (!u32(count) || count > left() / 2) return false;
        out.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(readU16(bytes_, pos_ + 2 * i));
        pos_ += 2 * std::size_t{count};
        return true;
    }
    std::size_t left() const { return bytes_.size() - pos_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

void putU16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void putU32(std::string& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putLengthPrefixed(std::string& out, std::string_view text) {
    // An empty string is written as length 0 with no NUL, which is how lengthPrefixed reads an
    // empty string back. Any other string gets size+1 and its NUL.
    if (text.empty()) {
        putU32(out, 0);
        return;
    }
    putU32(out, static_cast<std::uint32_t>(text.size() + 1));
    out.append(text);
    out.push_back('\0');
}

void putUtf16(std::string& out, const std::u16string& text) {
    putU32(out, static_cast<std::uint32_t>(text.size()));
    for (const char16_t unit : text) putU16(out, unit);
}

std::u16string utf16Of(std::string_view utf8) {
    std::u16string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = codepage::decodeUtf8(utf8, pos);
        // Characters above the BMP become a surrogate pair: U+1F600 gives 0xF600 after subtracting
        // 0x10000, and so D83D DE00.
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf8Of(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is joined back into one code point; a surrogate
        // without its partner becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        // A NUL would end the name's 8-bit copy early.
        if (c != 0) codepage::appendUtf8(out, c);
    }
    return out;
}

// Names are stored in windows-1251 in both directions.
std::string ansiOf(std::string_view utf8) { return codepage::fromUtf8(codepage::Page::Cp1251, utf8); }
std::string fromAnsi(std::string_view bytes) { return codepage::toUtf8(codepage::Page::Cp1251, bytes); }

// Our objects' group: class, size, data and the icon that shows them.
std::string objectGroup(std::string_view kindWord, const std::string& data, const Picture& icon, int width, int height) {
    std::string out;
    // The reserve allows two hex digits per byte, a CRLF per line, the icon's hex and room for the
    // fixed control words.
    out.reserve(data.size() * 2 + data.size() / kHexBytesPerLine * 2 + icon.data.size() * 2 + 256);
    // Builds {\object<kind>{\*\objclass Package}\objwW\objhH{\*\objdata <hex>}{\result
    // <picture>}}.
    out.append("{\\object");
    out.append(kindWord);
    out.append("{\\*\\objclass ");
    out.append(kPackageClass);
    out.append("}\\objw");
    out.append(std::to_string(width));
    out.append("\\objh");
    out.append(std::to_string(height));
    out.append("{\\*\\objdata ");
    appendObjectDataHex(out, data);
    out.append("}{\\result ");
    appendPicture(out, icon);
    out.append("}}");
    return out;
}

// The byte length of the windows-1251 form, used in the length estimate.
std::size_t ansiLength(std::string_view utf8) { return ansiOf(utf8).size(); }

}  // namespace

std::optional<std::string> objectData(std::string_view objectGroup) {
    // Only a group directly inside the object's own group counts.
    if (objectGroup.empty() || objectGroup.front() != '{') return std::nullopt;
    // The scan stays at the object group's top level: nested groups are stepped over whole with
    // groupEnd and checked only as candidates.
    std::size_t pos = 1;
    while (pos < objectGroup.size()) {
        const char c = objectGroup[pos];
        // Reaching the object group's own closing brace means there was no objdata.
        if (c == '}') return std::nullopt;
        if (c == '\\') {
            ++pos;
            if (pos < objectGroup.size() && isLetter(objectGroup[pos])) {
                const ControlWord word = readWord(objectGroup, pos);
                // A \bin run at the top level is skipped so its bytes are not read as braces.
                if (word.name == "bin") {
                    if (word.parameter > objectGroup.size() - pos) return std::nullopt;
                    pos += static_cast<std::size_t>(word.parameter);
                }
            } else {
                ++pos;
            }
            continue;
        }
        if (c != '{') {
            ++pos;
            continue;
        }
        const std::size_t end = groupEnd(objectGroup, pos);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view group = objectGroup.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        std::size_t at = 0;
        while (at < group.size() && (group[at] == '\r' || group[at] == '\n' || group[at] == ' ')) ++at;
        // A group that does not begin with \* (after blanks) is not objdata, and the search goes
        // on.
        if (group.compare(at, 2, "\\*") != 0) continue;
        at += 2;
        while (at < group.size() && (group[at] == '\r' || group[at] == '\n' || group[at] == ' ')) ++at;
        if (group.compare(at, kObjectDataWord.size(), kObjectDataWord) != 0) continue;
        // A longer word that starts with "objdata" is a different word, so it is not taken.
        if (at + kObjectDataWord.size() < group.size() && isLetter(group[at + kObjectDataWord.size()])) continue;
        at += kObjectDataWord.size();
        if (at < group.size() && group[at] == ' ') ++at;
        std::string data;
        data.reserve((group.size() - at) / 2);
        // high holds the first digit of a pair until its second arrives, and is -1 between pairs.
        int high = -1;
        while (at < group.size()) {
            const char d = group[at];
            if (d == '\\') {
                ++at;
                if (at >= group.size() || !isLetter(group[at])) return std::nullopt;
                const ControlWord word = readWord(group, at);
                // Only \bin is allowed, and only between digit pairs; its bytes are copied raw.
                // Any other control word, or a run longer than the group, makes the data
                // unreadable.
                if (word.name != "bin" || high >= 0 || word.parameter > group.size() - at) return std::nullopt;
                data.append(group.substr(at, static_cast<std::size_t>(word.parameter)));
                at += static_cast<std::size_t>(word.parameter);
                continue;
            }
            ++at;
            if (d == '\r' || d == '\n' || d == ' ' || d == '\t') continue;
            const int value = hexValue(d);
            if (value < 0) return std::nullopt;
            if (high < 0) {
                high = value;
            } else {
                // Digits '4' then '1' give 4*16+1 = 0x41.
                data.push_back(static_cast<char>(high * 16 + value));
                high = -1;
            }
        }
        // An odd number of digits cannot make whole bytes, so the data is rejected.
        if (high >= 0) return std::nullopt;
        return data;
    }
    return std::nullopt;
}

void appendObjectDataHex(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        // A CRLF comes before every 64th byte, including the first, so 130 bytes give three lines.
        if (pos % kHexBytesPerLine == 0) out.append("\r\n");
        const auto byte = static_cast<std::uint8_t>(bytes[pos]);
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
}

std::optional<Ole1Object> readOle1Object(std::string_view bytes) {
    ByteReader in(bytes);
    Ole1Object object;
    std::uint32_t version = 0;
    std::uint32_t kind = 0;
    // The version is read and any value is accepted; only the kind is checked.
    if (!in.u32(version) || !in.u32(kind)) return std::nullopt;
    if (kind != static_cast<std::uint32_t>(Ole1Object::Kind::Linked) && kind != static_cast<std::uint32_t>(Ole1Object::Kind::Embedded)) return std::nullopt;
    object.kind = static_cast<Ole1Object::Kind>(kind);
    if (!in.lengthPrefixed(object.className) || !in.lengthPrefixed(object.topicName) || !in.lengthPrefixed(object.itemName)) return std::nullopt;
    if (object.kind == Ole1Object::Kind::Embedded) {
        std::uint32_t size = 0;
        // An embedded object is complete after its native data; the presentation that follows is
        // not read.
        if (!in.u32(size) || !in.bytes(size, object.nativeData)) return std::nullopt;
        return object;
    }
    std::uint32_t reserved = 0;
    if (!in.lengthPrefixed(object.networkName) || !in.u32(reserved) || !in.u32(object.updateOption)) return std::nullopt;
    // Our empty presentation, then the path whole.
    std::uint32_t presentationVersion = 0;
    std::uint32_t presentationFormat = 0;
    std::u16string unicode;
    // The Unicode topic is taken only after an empty presentation (format 0) with a complete
    // UTF-16 block after it; otherwise the link is still returned, without it.
    if (in.u32(presentationVersion) && in.u32(presentationFormat) && presentationFormat == 0 && in.utf16(unicode)) object.unicodeTopic = std::move(unicode);
    return object;
}

std::string writeOle1Object(const Ole1Object& object) {
    std::string out;
    out.reserve(object.nativeData.size() + 64);
    // Mirrors readOle1Object field for field, ending with the empty presentation of version and
    // format 0.
    putU32(out, kOle1Version);
    putU32(out, static_cast<std::uint32_t>(object.kind));
    putLengthPrefixed(out, object.className);
    putLengthPrefixed(out, object.topicName);
    putLengthPrefixed(out, object.itemName);
    if (object.kind == Ole1Object::Kind::Embedded) {
        putU32(out, static_cast<std::uint32_t>(object.nativeData.size()));
        out.append(object.nativeData);
    } else {
        putLengthPrefixed(out, object.networkName);
        // The reserved field is written as 0.
        putU32(out, 0);
        putU32(out, object.updateOption);
    }
    putU32(out, kOle1Version);
    putU32(out, 0);
    // The UTF-16 path goes after the presentation only for links, where readOle1Object looks for
    // it.
    if (object.kind == Ole1Object::Kind::Linked && object.unicodeTopic) putUtf16(out, *object.unicodeTopic);
    return out;
}

std::optional<Package> readPackage(std::string_view nativeData) {
    ByteReader in(nativeData);
    std::uint32_t signature = 0;
    std::string label;
    std::string fileName;
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::string tempPath;
    std::uint32_t size = 0;
    Package package;
    // The signature must be 2 and the type 3, an embedded file; the flags are read and any value
    // is accepted.
    if (!in.u16(signature) || signature != kPackageSignature || !in.nulTerminated(label) || !in.nulTerminated(fileName) || !in.u16(flags) ||
        !in.u16(type) || type != kPackageEmbeddedFile || !in.lengthPrefixed(tempPath) || !in.u32(size) || !in.bytes(size, package.data)) {
        return std::nullopt;
    }
    package.label = fromAnsi(label);
    package.fileName = fromAnsi(fileName);
    package.tempPath = fromAnsi(tempPath);
    std::u16string unicodeTemp;
    std::u16string unicodeLabel;
    std::u16string unicodeName;
    // The Unicode copies replace the windows-1251 names only when all three are present; otherwise
    // the 8-bit names stay.
    if (in.utf16(unicodeTemp) && in.utf16(unicodeLabel) && in.utf16(unicodeName)) {
        package.tempPath = utf8Of(unicodeTemp);
        package.label = utf8Of(unicodeLabel);
        package.fileName = utf8Of(unicodeName);
    }
    return package;
}

std::string writePackage(const Package& package) {
    std::string out;
    out.reserve(package.data.size() + 6 * (package.label.size() + package.fileName.size() + package.tempPath.size()) + 64);
    putU16(out, kPackageSignature);
    out.append(ansiOf(package.label));
    out.push_back('\0');
    out.append(ansiOf(package.fileName));
    out.push_back('\0');
    // Flags are written as 0.
    putU16(out, 0);
    putU16(out, kPackageEmbeddedFile);
    const std::string temp = ansiOf(package.tempPath);
    // The temporary path always carries its NUL, so an empty path is written as length 1;
    // lengthPrefixed reads that back as empty.
    putU32(out, static_cast<std::uint32_t>(temp.size() + 1));
    out.append(temp);
    out.push_back('\0');
    putU32(out, static_cast<std::uint32_t>(package.data.size()));
    out.append(package.data);
    putUtf16(out, utf16Of(package.tempPath));
    putUtf16(out, utf16Of(package.label));
    putUtf16(out, utf16Of(package.fileName));
    return out;
}

ObjectContents objectContents(const Object& object) {
    ObjectContents contents;
    const std::optional<std::string> data = objectData(object.source);
    // Any step that fails returns the default contents, so the object stays Opaque and is kept
    // byte for byte.
    if (!data) return contents;
    const std::optional<Ole1Object> ole = readOle1Object(*data);
    if (!ole || ole->className != kPackageClass) return contents;
    if (ole->kind == Ole1Object::Kind::Linked) {
        contents.kind = ObjectKind::Link;
        // A link prefers the whole UTF-16 path and falls back to the windows-1251 topic.
        contents.linkPath = ole->unicodeTopic ? utf8Of(*ole->unicodeTopic) : fromAnsi(ole->topicName);
        return contents;
    }
    std::optional<Package> package = readPackage(ole->nativeData);
    if (!package) return contents;
    contents.kind = ObjectKind::Package;
    contents.package = std::move(*package);
    return contents;
}

bool isLinkGroup(std::string_view objectGroup) {
    // When there is no \objdata, data is npos and any \objlink in the group counts.
    const std::size_t data = objectGroup.find(kObjectDataWord);
    std::size_t link = objectGroup.find("\\objlink");
    while (link != std::string_view::npos && link < data) {
        // 8 is the length of "\objlink"; when a letter follows it, the match is a longer word and
        // the search goes on.
        const std::size_t end = link + 8;
        if (end >= objectGroup.size() || !isLetter(objectGroup[end])) return true;
        link = objectGroup.find("\\objlink", end);
    }
    return false;
}

namespace {

// An object of the package class shown by its icon, its OLE1 record kept in the group.
Object iconObject(std::string_view kindWord, const Ole1Object& ole, const Picture& icon, int width, int height) {
    Object object;
    object.className = kPackageClass;
    object.width = width;
    object.height = height;
    // The group is built from the serialised OLE1 record, and the icon is also stored as the
    // object's result.
    object.source = objectGroup(kindWord, writeOle1Object(ole), icon, width, height);
    object.result = icon;
    return object;
}

}  // namespace

Object packageObject(const Package& package, const Picture& icon, int width, int height) {
    Ole1Object ole;
    ole.kind = Ole1Object::Kind::Embedded;
    ole.className = kPackageClass;
    ole.nativeData = writePackage(package);
    return iconObject("\\objemb", ole, icon, width, height);
}

Object linkObject(const std::string& path, const Picture& icon, int width, int height) {
    Ole1Object ole;
    ole.kind = Ole1Object::Kind::Linked;
    ole.className = kPackageClass;
    ole.topicName = ansiOf(path);
    ole.unicodeTopic = utf16Of(path);
    return iconObject("\\objlink", ole, icon, width, height);
}

// Adds up the bytes writePackage and writeOle1Object would write. Each name takes its 8-bit form
// plus NUL, a u32 count and two bytes per UTF-16 unit. The native data adds signature, flags,
// type, the temp length and the data size.
std::uint64_t packageGroupLength(const Package& package, std::uint64_t dataSize, const Picture& icon) {
    const auto names = [](const std::string& name) { return std::uint64_t{ansiLength(name)} + 1 + 4 + 2 * utf16Of(name).size(); };
    const std::uint64_t native = 2 + 2 + 2 + 4 + 4 + names(package.label) + names(package.fileName) + names(package.tempPath) + dataSize;
    // The OLE1 header: version and kind, class name with its length and NUL, the empty topic and
    // item lengths, the native size, and the 8-byte presentation.
    const std::uint64_t ole = 8 + 4 + kPackageClass.size() + 1 + 4 + 4 + 4 + native + 8;
    // Two digits per byte plus a CRLF for each started line. Example: 130 bytes give 260 + 2*3 =
    // 266.
    const std::uint64_t hex = 2 * ole + 2 * (ole / kHexBytesPerLine + 1);
    std::string iconGroup;
    appendPicture(iconGroup, icon);
    // The fixed 128 bytes cover the group's control words and widths.
    return hex + iconGroup.size() + 128;
}

std::string safeBaseName(std::string_view path) {
    // Only the part after the last slash or backslash is kept, so a path cannot climb directories.
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string name;
    std::size_t pos = 0;
    while (pos < base.size()) {
        const char32_t c = codepage::decodeUtf8(base, pos);
        // Control characters, DEL and ':' are dropped one code point at a time.
        if (c < 0x20 || c == 0x7F || c == ':') continue;
        codepage::appendUtf8(name, c);
    }
    // No hidden file, no "." or "..", no name of blanks and dots alone.
    const std::size_t first = name.find_first_not_of(". ");
    // Example: "C:\\dir\\..hidden. " keeps "..hidden. ", loses the leading dots and trailing blank
    // and dot, and gives "hidden".
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) name = "object";
    constexpr std::size_t kMaxNameBytes = 200;
    if (name.size() > kMaxNameBytes) {
        // Cut at a character's start, keeping the extension.
        const std::size_t dot = name.rfind('.');
        // An extension is kept only when it is at most 16 bytes from the last dot.
        const std::string extension = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : std::string();
        std::size_t cut = kMaxNameBytes - extension.size();
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut) + extension;
    }
    return name;
}

}  // namespace rtf
