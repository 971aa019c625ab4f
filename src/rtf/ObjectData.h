#pragma once
// What an embedded object's group holds: its {\*\objdata} bytes (hex digits or \bin), the OLE1
// object they carry, and for the "Package" class the packaged file. A file package is written
// as a whole \object group with an icon picture as its result; a linked file likewise with
// \objlink. Everything that does not parse leaves the object opaque: it is kept byte for byte.
//
// OLE1 object: OLEVersion (u32 0x0501), FormatID (u32: 1 linked, 2 embedded), ClassName,
// TopicName and ItemName (each a u32 length counting its NUL, then the bytes). Embedded:
// NativeDataSize (u32) and the native data. Linked: NetworkName, a reserved u32 and the
// LinkUpdateOption (u32). Both end with a presentation object; ours is the empty one
// (OLEVersion, FormatID 0). A link's source path is also written after it as a u32 count of
// UTF-16 units and the units, as the packager adds Unicode copies of its names, so that any
// name survives; readers of the layout stop before it.
//
// Package native data: u16 2, label and original path (windows-1251, NUL-terminated),
// u16 0, u16 3 (an embedded file), the temporary path (u32 length counting its NUL, then the
// bytes), the data (u32 size, bytes), then the Unicode copies of the temporary path, the label
// and the original path (each a u32 count of UTF-16 units and the units).

#include "rtf/RtfDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtf {

// The bytes of the group's own {\*\objdata} group; none when it has none, or when it holds
// anything but hex digit pairs, blanks and \bin runs that stay inside it.
std::optional<std::string> objectData(std::string_view objectGroup);
// Bytes as \objdata hex, in lines.
void appendObjectDataHex(std::string& out, std::string_view bytes);

inline constexpr std::uint32_t kOle1Version = 0x0501;

struct Ole1Object {
    enum class Kind : std::uint32_t { Linked = 1, Embedded = 2 };
    Kind kind = Kind::Embedded;
    std::string className;  // 8-bit, without its NUL
    std::string topicName;  // a link's source path in windows-1251
    std::string itemName;
    std::string nativeData;   // embedded
    std::string networkName;  // linked
    std::uint32_t updateOption = 1;
    std::optional<std::u16string> unicodeTopic;  // a link's source path whole, when written

    bool operator==(const Ole1Object&) const = default;
};

// None for bytes that are not an OLE1 object or whose lengths run past them.
std::optional<Ole1Object> readOle1Object(std::string_view bytes);
std::string writeOle1Object(const Ole1Object& object);

// A packaged file. Names are UTF-8; the native data holds them in windows-1251 and in UTF-16,
// and the Unicode copies win on reading when present.
struct Package {
    std::string label;
    std::string fileName;  // the original path as the package names it
    std::string tempPath;
    std::string data;

    bool operator==(const Package&) const = default;
};

std::optional<Package> readPackage(std::string_view nativeData);
std::string writePackage(const Package& package);

// The object kinds the text knows.
enum class ObjectKind { Package, Link, Opaque };

struct ObjectContents {
    ObjectKind kind = ObjectKind::Opaque;
    Package package;       // for a package
    std::string linkPath;  // for a link, UTF-8
};

ObjectContents objectContents(const Object& object);
// True for a group marked \objlink before its data: a link, told without reading the data.
bool isLinkGroup(std::string_view objectGroup);

// The class name both our objects carry.
inline constexpr std::string_view kPackageClass = "Package";

// An object group for a package or a linked file, its result the given icon; width and height
// in twips.
Object packageObject(const Package& package, const Picture& icon, int width, int height);
Object linkObject(const std::string& path, const Picture& icon, int width, int height);

// At least the length of the object group of a package of these names holding `dataSize`
// bytes, told before the bytes are read: a file whose group would not fit the reader's cap
// (kMaxInputBytes) would save but never load again.
std::uint64_t packageGroupLength(const Package& names, std::uint64_t dataSize, const Picture& icon);

// The last element of a path with "/" or "\" separators, less anything that could make it a
// path, a hidden or a special name: never empty, never "." or "..", no control characters.
std::string safeBaseName(std::string_view path);

}  // namespace rtf
