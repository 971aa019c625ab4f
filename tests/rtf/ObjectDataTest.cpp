/*
 * Reads and writes the binary parts of RTF embedded objects. objectData extracts the bytes of an
 * \objdata group from the text of an \object group, accepting hex and \bin data and refusing
 * malformed input. readOle1Object and writeOle1Object convert between those bytes and an OLE1
 * object record. readPackage and writePackage do the same for the Package native data inside such
 * a record. packageObject and linkObject build whole object groups, objectContents classifies one
 * back, and safeBaseName reduces a stored path to a single file name.
 */
#include "rtf/ObjectData.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include "rtf/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

// data is the expected payload, or nullopt where objectData must refuse the group.
struct ObjectDataCase {
    const char* name;
    std::string group;
    std::optional<std::string> data;
};

class ObjectDataTest : public testing::TestWithParam<ObjectDataCase> {};

TEST_P(ObjectDataTest, readsTheObjectsOwnDataGroup) { EXPECT_EQ(rtf::objectData(GetParam().group), GetParam().data); }

// Hex digits may be split by spaces and line breaks, and \bin N takes N raw bytes, even braces and
// backslashes. In hexThenBin, 41 gives A, \bin2 gives BC, and 4d gives M. In binBeforeHidesBraces,
// \bin2 at the object level swallows "{{", so the next brace opens a direct child \objdata whose
// 42 gives B. In onlyInsideAnotherGroup, an \objdata nested below a child group is not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectDataTest,
    testing::Values(ObjectDataCase{"hex", "{\\object{\\*\\objdata 01 0a\r\nFF}}", "\x01\x0a\xff"s},
                    ObjectDataCase{"bin", "{\\object{\\*\\objdata \\bin3 {}\\}}", "{}\\"s},
                    ObjectDataCase{"hexThenBin", "{\\object{\\*\\objdata 41\\bin2 BC4d}}", "ABCM"s},
                    ObjectDataCase{"emptyData", "{\\object{\\*\\objdata}}", ""s},
                    ObjectDataCase{"afterOtherGroups", "{\\object\\objemb{\\*\\objclass Package}\\objw10{\\*\\objdata 4142}{\\result x}}", "AB"s},
                    ObjectDataCase{"none", "{\\object{\\*\\objclass Package}{\\result{\\pict 00}}}", std::nullopt},
                    ObjectDataCase{"onlyInsideAnotherGroup", "{\\object{\\result{\\*\\objdata 41}}}", std::nullopt},
                    ObjectDataCase{"oddDigits", "{\\object{\\*\\objdata 414}}", std::nullopt},
                    ObjectDataCase{"notHex", "{\\object{\\*\\objdata 41zz}}", std::nullopt},
                    ObjectDataCase{"binPastGroup", "{\\object{\\*\\objdata \\bin99 ab}}", std::nullopt},
                    ObjectDataCase{"binInsideAByte", "{\\object{\\*\\objdata 4\\bin1 a1}}", std::nullopt},
                    ObjectDataCase{"otherWord", "{\\object{\\*\\objdata \\par 41}}", std::nullopt},
                    ObjectDataCase{"longerWord", "{\\object{\\*\\objdatax 41}}", std::nullopt},
                    ObjectDataCase{"unclosed", "{\\object{\\*\\objdata 41", std::nullopt},
                    ObjectDataCase{"binBeforeHidesBraces", "{\\object\\bin2 {{{\\*\\objdata 42}}", "B"s}),
    [](const testing::TestParamInfo<ObjectDataCase>& info) { return info.param.name; });

TEST(ObjectDataHex, readsBackWhatItWrites) {
    std::string bytes;
    // i * 7 wraps modulo 256, so the 300 bytes cover a wide spread of values, including ones that
    // need both hex digits.
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 7));
    std::string group = "{\\object{\\*\\objdata ";
    rtf::appendObjectDataHex(group, bytes);
    group += "}}";
    EXPECT_EQ(rtf::objectData(group), bytes);
}

// An embedded OLE1 object written field by field.
std::string craftedEmbedded(const std::string& native) {
    std::string out = "\x01\x05\x00\x00"s  // OLEVersion
                      "\x02\x00\x00\x00"s  // FormatID: embedded
                      "\x08\x00\x00\x00Package\x00"s  // ClassName
                      "\x00\x00\x00\x00"s  // TopicName
                      "\x00\x00\x00\x00"s;  // ItemName
    // The native length is written as a four-byte little-endian value whose low byte is the size,
    // which only holds for natives under 256 bytes.
    out += static_cast<char>(native.size());
    out += "\x00\x00\x00"s;
    out += native;
    out += "\x01\x05\x00\x00\x00\x00\x00\x00"s;  // empty presentation
    return out;
}

TEST(Ole1Object, readsAndWritesAnEmbeddedObjectFieldByField) {
    const std::string bytes = craftedEmbedded("xyz");
    const auto object = rtf::readOle1Object(bytes);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->kind, rtf::Ole1Object::Kind::Embedded);
    EXPECT_EQ(object->className, "Package");
    EXPECT_EQ(object->nativeData, "xyz");
    EXPECT_EQ(rtf::writeOle1Object(*object), bytes);
}

TEST(Ole1Object, aLinkKeepsItsPathWhole) {
    rtf::Ole1Object link;
    link.kind = rtf::Ole1Object::Kind::Linked;
    link.className = "Package";
    link.topicName = "/tmp/\xe0.txt";
    link.unicodeTopic = u"/tmp/\u0430\u65e5.txt";
    const auto read = rtf::readOle1Object(rtf::writeOle1Object(link));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, link);
}

TEST(Ole1Object, everyTruncationIsRefused) {
    const std::string bytes = craftedEmbedded("xyz");
    // The presentation after the native data is not needed to read the object.
    for (std::size_t length = 0; length + 8 < bytes.size(); ++length) {
        EXPECT_FALSE(rtf::readOle1Object(bytes.substr(0, length))) << length;
    }
}

TEST(Ole1Object, lyingLengthsAndKindsAreRefused) {
    std::string longClass = craftedEmbedded("x");
    // Offset 8 is the first byte of the class-name length, so 127 claims more bytes than the
    // record holds.
    longClass[8] = '\x7f';
    std::string noNul = craftedEmbedded("x");
    // Offset 19 is the class name's terminating NUL, located after the 4-byte length at offset 8
    // and the 7 letters.
    noNul[19] = 'X';
    std::string kind = craftedEmbedded("x");
    // Offset 4 is the first byte of FormatID, whose value here is neither of the kinds the test
    // expects.
    kind[4] = '\x05';
    std::string native = craftedEmbedded("x");
    // Offset 28 is the low byte of the native length, which now exceeds the bytes that follow.
    native[28] = '\x7f';
    for (const std::string& bytes : {longClass, noNul, kind, native}) EXPECT_FALSE(rtf::readOle1Object(bytes));
}

TEST(Package, namesSurviveInWindows1251AndInUnicode) {
    // The names use Cyrillic and Japanese, the data contains NUL and 0xff, and 70,000 bytes of
    // data exceeds what a 16-bit length could hold.
    for (const rtf::Package& package : {rtf::Package{"Отчёт.txt", "C:\\Мои\\Отчёт.txt", "/tmp/Отчёт.txt", "данные\0\xff"s},
                                        rtf::Package{"日本.bin", "日本.bin", "", ""}, rtf::Package{"a", "b", "c", std::string(70000, 'q')}}) {
        EXPECT_EQ(rtf::readPackage(rtf::writePackage(package)), package);
    }
}

TEST(Package, withoutUnicodeCopiesTheNamesReadAsWindows1251) {
    const std::string native = "\x02\x00"s
                               "\xce\xf2\xf7\xb8\xf2\x00"s  // label "Отчёт"
                               "C:\\a.txt\x00"s
                               "\x00\x00\x03\x00"s
                               "\x09\x00\x00\x00"s "C:\\t.txt\x00"s
                               "\x02\x00\x00\x00hi"s;
    const auto package = rtf::readPackage(native);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->label, "Отчёт");
    EXPECT_EQ(package->fileName, "C:\\a.txt");
    EXPECT_EQ(package->tempPath, "C:\\t.txt");
    EXPECT_EQ(package->data, "hi");
    // Every prefix of the native data is refused, not only those that cut into the payload.
    for (std::size_t length = 0; length < native.size(); ++length) EXPECT_FALSE(rtf::readPackage(native.substr(0, length))) << length;
}

rtf::Picture icon() {
    rtf::Picture picture;
    picture.format = rtf::PictureFormat::Png;
    // These bytes are not a real PNG. They only have to be carried through unchanged.
    picture.data = "\x89PNG-not-really";
    picture.width = picture.height = 32;
    return picture;
}

TEST(ObjectGroup, aPackageReadsBackFromTheTextAndIsWrittenUnchanged) {
    const rtf::Package package{"Отчёт.txt", "Отчёт.txt", "", "bytes\r\n{}\\"};
    const rtf::Object object = rtf::packageObject(package, icon(), 480, 480);
    const rtf::Document document = rtf::readRtf("{\\rtf1 a" + object.source + "b\\par}");
    const auto read = rtftest::objects(document);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].source, object.source);
    EXPECT_EQ(read[0].className, "Package");
    EXPECT_EQ(read[0].width, 480);
    ASSERT_TRUE(read[0].result);
    EXPECT_EQ(read[0].result->data, icon().data);
    const rtf::ObjectContents contents = rtf::objectContents(read[0]);
    EXPECT_EQ(contents.kind, rtf::ObjectKind::Package);
    EXPECT_EQ(contents.package, package);
    EXPECT_NE(rtf::writeRtf(document).find(object.source), std::string::npos);
    // packageGroupLength may overestimate but never underestimate the group's size.
    EXPECT_GE(rtf::packageGroupLength(package, package.data.size(), icon()), object.source.size());
}

TEST(ObjectGroup, aLinkReadsBackItsPath) {
    const rtf::Object object = rtf::linkObject("/home/u/Документы/план.odt", icon(), 300, 300);
    EXPECT_NE(object.source.find("\\objlink"), std::string::npos);
    const rtf::ObjectContents contents = rtf::objectContents(object);
    EXPECT_EQ(contents.kind, rtf::ObjectKind::Link);
    EXPECT_EQ(contents.linkPath, "/home/u/Документы/план.odt");
}

TEST(ObjectGroup, anythingElseIsOpaque) {
    std::string badPackage = rtf::writeOle1Object({rtf::Ole1Object::Kind::Embedded, "Package", "", "", "not a package", "", 1, std::nullopt});
    std::string equation = rtf::writeOle1Object({rtf::Ole1Object::Kind::Embedded, "Equation.3", "", "", "eq", "", 1, std::nullopt});
    // The three opaque inputs are a Package record whose native data is not a package, another
    // class, and bytes that are not an OLE1 record at all.
    for (const std::string& data : {badPackage, equation, "garbage"s}) {
        rtf::Object object;
        object.source = "{\\object{\\*\\objdata ";
        rtf::appendObjectDataHex(object.source, data);
        object.source += "}}";
        EXPECT_EQ(rtf::objectContents(object).kind, rtf::ObjectKind::Opaque);
    }
}

struct NameCase {
    const char* name;
    const char* path;
    const char* base;
};

class SafeBaseName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeBaseName, keepsTheLastElementOnly) { EXPECT_EQ(rtf::safeBaseName(GetParam().path), GetParam().base); }

INSTANTIATE_TEST_SUITE_P(Cases, SafeBaseName,
                         testing::Values(NameCase{"plain", "notes.txt", "notes.txt"}, NameCase{"cyrillic", "Отчёт.txt", "Отчёт.txt"},
                                         NameCase{"parents", "../../x", "x"}, NameCase{"slash", "a/b", "b"},
                                         NameCase{"windowsPath", "C:\\dir\\file.txt", "file.txt"}, NameCase{"dotDot", "..", "object"},
                                         NameCase{"trailingSlash", "dir/", "object"}, NameCase{"empty", "", "object"},
                                         NameCase{"hidden", ".bashrc", "bashrc"}, NameCase{"controls", "a\x01\nb:c", "abc"},
                                         NameCase{"trailingDots", "name. . ", "name"}, NameCase{"desktop", "x.desktop", "x.desktop"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(SafeBaseNameLength, aLongNameKeepsItsExtensionAndWholeCharacters) {
    // The name is 150 bytes of a, then 30 ж of two UTF-8 bytes each (60 bytes), then ".txt", for
    // 214 bytes in all. It must shrink to at most 200 bytes without cutting a character, and
    // shortening it again must change nothing.
    const std::string base = rtf::safeBaseName(std::string(150, 'a') + std::string(60, 'x').replace(0, 60, "жжжжжжжжжжжжжжжжжжжжжжжжжжжжжж") + ".txt");
    EXPECT_LE(base.size(), 200u);
    EXPECT_TRUE(base.ends_with(".txt"));
    EXPECT_EQ(rtf::safeBaseName(base), base);
}

}  // namespace
