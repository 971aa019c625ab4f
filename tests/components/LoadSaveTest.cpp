// Loading and saving through the control's line list: the format by extension and the retry in
// the other one, plain text byte for byte, a failed save that keeps the old file, undo and the
// modified flag around a load, the line operations, and every outside file's text and
// attributes through a save and a load.

#include "ControlFixture.h"

#include "support/TestFolders.h"

#include "rtf/RtfReader.h"
#include "textfiles/Files.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>

using namespace richedit;

namespace {

// The explicit size keeps embedded NULs such as the one in "ab\0cd"; a QByteArray built from a
// bare char pointer would stop at the first NUL.
QByteArray bytes(const char* text, std::size_t size) { return QByteArray(text, static_cast<qsizetype>(size)); }

// An .rtf file holding plain text is retried as plain text, a .txt file holding RTF source is
// shown verbatim, and the .other extension is read as RTF. Every loaded text ends with CR LF, NUL
// bytes are dropped, and after each load StreamFormat is back to sfDefault and the caret is still
// at 0.
TEST(LoadSave, theExtensionPicksTheFormatAndAFailedFormatIsRetriedInTheOther) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"rtf.rtf", "{\\rtf1 {\\b bold}\\par}", QStringLiteral("bold\r\n")},
        {"rtf source.txt", "{\\rtf1 {\\b bold}\\par}", QStringLiteral("{\\rtf1 {\\b bold}\\par}\r\n")},
        {"plain text.rtf", "just text\r\nline two", QStringLiteral("just text\r\nline two\r\n")},
        {"rtf.other", "{\\rtf1 x\\par}", QStringLiteral("x\r\n")},
        {"NUL.txt", bytes("ab\0cd\r\nef", 9), QStringLiteral("abcd\r\nef\r\n")},
        {"cyrillic.txt", "\xcf\xf0\xe8\xe2\xe5\xf2", QStringLiteral("Привет\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const QString file = folder.file(QString::fromUtf8(c.name));
        folder.write(QString::fromUtf8(c.name), c.bytes);
        ControlFixture fixture;
        // The caret is placed at 0 first, so that the check at the end shows the load did not move
        // it.
        fixture.control->SetSelection(0, 0, false);
        fixture.control->Lines.LoadFromFile(file);
        EXPECT_EQ(fixture.control->Lines.Text(), c.text);
        EXPECT_EQ(fixture.control->Lines.StreamFormat, sfDefault);
        EXPECT_EQ(fixture.control->GetSelection(), (CharRange{0, 0}));
    }
}

TEST(LoadSave, plainTextSavesBackByteForByte) {
    // The samples cover a missing final line end, lone tab and vertical-tab bytes, non-UTF-8 bytes
    // and an empty file; saving must not add the CR LF that Text() shows after the last line.
    const QByteArray texts[] = {"one\r\ntwo\r\n", "no final line end", "\xcf\xf0\xe8\r\n\r\n\tx\x0by\r\n", ""};
    for (const QByteArray& text : texts) {
        TestFolder folder;
        folder.write(QStringLiteral("note.txt"), text);
        ControlFixture fixture;
        fixture.control->Lines.LoadFromFile(folder.file(QStringLiteral("note.txt")));
        fixture.control->Lines.SaveToFile(folder.file(QStringLiteral("copy.txt")));
        EXPECT_EQ(folder.read(QStringLiteral("copy.txt")), text);
    }
}

TEST(LoadSave, aFileThatCannotBeReadFailsAndLeavesTheText) {
    TestFolder folder;
    ControlFixture fixture;
    fixture.load("{\\rtf1 kept}");
    // Failing to open the file must happen before anything changes, so the old text and stream
    // format are still there afterwards.
    EXPECT_THROW(fixture.control->Lines.LoadFromFile(folder.file(QStringLiteral("missing.rtf"))), EFOpenError);
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("kept\r\n"));
    EXPECT_EQ(fixture.control->Lines.StreamFormat, sfDefault);
}

// A write that fails half way (the file size limit stops it) leaves the old file as it was.
TEST(LoadSave, aFailedSaveKeepsTheOldFile) {
    TestFolder folder;
    const QByteArray old = "{\\rtf1 the old text\\par}";
    folder.write(QStringLiteral("note.rtf"), old);
    ControlFixture fixture;
    // 200000 characters is far more than the 4096-byte limit set below, so the write has to fail
    // partway through.
    fixture.control->Lines.SetTextStr(QString(200000, QLatin1Char('x')));
    // Exceeding RLIMIT_FSIZE normally raises SIGXFSZ, which would kill the test process; with the
    // signal ignored, the write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The old limit is kept so it can be restored right after the save, before the reads that
    // follow and before later tests run.
    const rlimit saved = limit;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_THROW(fixture.control->Lines.SaveToFile(folder.file(QStringLiteral("note.rtf"))), EOutOfResources);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(folder.read(QStringLiteral("note.rtf")), old);
    // Only note.rtf remains in the folder, so whatever the save wrote to before it failed has been
    // removed.
    EXPECT_EQ(folder.snapshot().size(), 1) << "no temporary file is left";
}

TEST(LoadSave, aStreamThatRefusesTheBytesFailsTheSave) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 text}");
    QByteArray target;
    QBuffer readOnly(&target);
    readOnly.open(QIODevice::ReadOnly);
    // A buffer opened read-only accepts no bytes, and the save turns that refusal into
    // EOutOfResources.
    EXPECT_THROW(fixture.control->Lines.SaveToStream(readOnly), EOutOfResources);
}

TEST(LoadSave, undoAfterALoadDoesNothing) {
    TestFolder folder;
    folder.write(QStringLiteral("a.txt"), "first node");
    folder.write(QStringLiteral("b.txt"), "second node");
    ControlFixture fixture;
    fixture.control->Lines.LoadFromFile(folder.file(QStringLiteral("a.txt")));
    // Typing after the first load gives the second load something it could undo; the checks show
    // that loading clears the undo history instead.
    QTest::keyClicks(fixture.control.get(), QStringLiteral("typed "));
    fixture.control->Lines.LoadFromFile(folder.file(QStringLiteral("b.txt")));
    EXPECT_FALSE(fixture.control->canUndo());
    QTest::keyClick(fixture.control.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("second node\r\n"));
}

TEST(LoadSave, aFormatOnlyChangeMarksTheTextModified) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 plain words}");
    int changes = 0;
    fixture.control->OnChange = [&](TLgCustomRichEdit*) { ++changes; };
    EXPECT_FALSE(fixture.control->Modified());
    fixture.control->SetSelection(0, 5, false);
    // Only the bold attribute changes, not a single character, yet Modified becomes true and
    // OnChange fires.
    fixture.control->SelAttributes.setStyle(fsBold);
    EXPECT_TRUE(fixture.control->Modified());
    EXPECT_GE(changes, 1);
}

TEST(LoadSave, settingTheWholeTextSendsNoChangeEvent) {
    ControlFixture fixture;
    int changes = 0;
    fixture.control->OnChange = [&](TLgCustomRichEdit*) { ++changes; };
    fixture.control->Lines.SetTextStr(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(changes, 0);
    // Two lines, not three: the final CR LF ends the second line and does not start an empty third
    // one.
    EXPECT_EQ(fixture.control->Lines.Count(), 2);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("x"));
    // Typing one character gives exactly one change event, so the count of zero above is not
    // because events are switched off.
    EXPECT_EQ(changes, 1);
}

TEST(LoadSave, aSelectionLoadRetriedAsPlainTextGoesIntoTheSelection) {
    TestFolder folder;
    folder.write(QStringLiteral("piece.rtf"), "inserted");
    ControlFixture fixture;
    fixture.load("{\\rtf1 before after}");
    // "before " is seven characters long, so position 7 is the start of "after"; in smSelection
    // mode the plain-text retry of the .rtf file is inserted there, giving "before insertedafter".
    fixture.control->SetSelection(7, 7, false);
    fixture.control->Lines.StreamMode = smSelection;
    fixture.control->Lines.LoadFromFile(folder.file(QStringLiteral("piece.rtf")));
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("before insertedafter\r\n"));
}

TEST(LoadSave, lineOperations) {
    ControlFixture fixture;
    TRichEditStrings& lines = fixture.control->Lines;
    EXPECT_EQ(lines.Count(), 0);
    fixture.load("{\\rtf1 abc}");
    EXPECT_EQ(lines.Count(), 1);
    lines.Add(QStringLiteral("def"));
    lines.Insert(0, QStringLiteral("first"));
    lines.Put(1, QStringLiteral("ABC"));
    EXPECT_EQ(lines.Text(), QStringLiteral("first\r\nABC\r\ndef\r\n"));
    lines.Delete(1);
    EXPECT_EQ(lines.Text(), QStringLiteral("first\r\ndef\r\n"));
    // Indexes outside the list (-1 for Insert, 9 for Put and Delete) are ignored, leaving the text
    // unchanged.
    lines.Insert(-1, QStringLiteral("nothing"));
    lines.Put(9, QStringLiteral("nothing"));
    lines.Delete(9);
    EXPECT_EQ(lines.Text(), QStringLiteral("first\r\ndef\r\n"));
    const QString longLine(5000, QLatin1Char('w'));
    lines.Add(longLine);
    EXPECT_EQ(lines.Get(2), longLine);
    lines.AddStrings({QStringLiteral("x"), QStringLiteral("y")});
    // Five lines: first, def, the 5000-character line and the two added strings.
    EXPECT_EQ(lines.Count(), 5);
}

TEST(LoadSave, aReplacementSentFromOutsideIsSelectedAndOneFromLinesIsNot) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 abc}");
    fixture.control->SetSelection(1, 2, false);
    // Replacing the one character in 1..2 with three characters selects the inserted text, giving
    // 1..4, and the replacement can be undone.
    fixture.control->replaceSelection(QStringLiteral("XYZ"), false);
    EXPECT_EQ(fixture.control->GetSelection(), (CharRange{1, 4}));
    EXPECT_TRUE(fixture.control->canUndo());
    fixture.control->Lines.Put(0, QStringLiteral("new"));
    // A replacement made through Lines leaves an empty selection instead.
    EXPECT_EQ(fixture.control->GetSelection().max - fixture.control->GetSelection().min, 0);
}

// The outside files through the control: loaded, saved and loaded again, every character
// keeps its text and attributes, and every paragraph its format.
TEST(LoadSave, outsideFilesKeepTheirTextAndAttributes) {
    const QString folder = QStringLiteral(LEDGROVE_SHARED_FIXTURES "/rtf-outside");
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // The folder is given at build time; with no .rtf files in it, the test is skipped instead of
    // passing on an empty loop.
    if (names.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ControlFixture first;
        first.control->Lines.LoadFromFile(folder + QLatin1Char('/') + name);
        // The file is loaded once and saved; the saved RTF and the file as it stands are both
        // parsed and compared paragraph by paragraph and run by run.
        const std::string once = first.saved();
        const rtf::Document original =
            rtf::readRtf(textfiles::readWholeFile(folder + QLatin1Char('/') + name)->toStdString());
        const rtf::Document saved = rtf::readRtf(once);
        ASSERT_EQ(saved.paragraphCount(), original.paragraphCount());
        for (std::size_t p = 0; p < original.paragraphCount(); ++p) {
            EXPECT_EQ(saved.paragraphText(p), original.paragraphText(p)) << p;
            EXPECT_EQ(saved.paragraphFormat(p), original.paragraphFormat(p)) << p;
            const auto originalRuns = original.runs(p);
            const auto savedRuns = saved.runs(p);
            ASSERT_EQ(savedRuns.size(), originalRuns.size()) << p;
            for (std::size_t r = 0; r < originalRuns.size(); ++r) {
                EXPECT_EQ(saved.format(savedRuns[r]), original.format(originalRuns[r])) << p << " " << r;
                EXPECT_EQ(saved.text(savedRuns[r]), original.text(originalRuns[r])) << p << " " << r;
            }
        }
        ControlFixture second;
        second.load(once);
        // A second load and save of the saved text must give the same bytes, so the output settles
        // after one round trip.
        EXPECT_EQ(second.saved(), once);
    }
}

// Converters that stand for one of another kind: one that hands the window a byte at a time, and
// ones that fail.
class ByteAtATimeConversion : public TConversion {
public:
    // Passing at most one byte per call splits every CR LF across two reads, which tests the
    // line-end joining.
    qint64 Read(QIODevice& Stream, char* Buffer, qint64 Count) override { return TConversion::Read(Stream, Buffer, std::min<qint64>(Count, 1)); }
};
class ThrowingConversion : public TConversion {
public:
    qint64 Read(QIODevice&, char*, qint64) override { throw std::runtime_error("read"); }
    qint64 Write(QIODevice&, const char*, qint64) override { throw std::runtime_error("write"); }
};
class RefusingConversion : public TConversion {
public:
    qint64 Read(QIODevice&, char*, qint64) override { return -1; }
    qint64 Write(QIODevice&, const char*, qint64) override { return -1; }
};

// Stream loads use a converter only for that one call, and a file with an extension outside the
// list makes none. Saving to .txt makes a converter, a later .rtf load keeps that same object, and
// a file that fails to open drops it.
TEST(LoadSave, theFirstFileWithAListedExtensionMakesTheConverterThatStaysUntilAFileFails) {
    TestFolder folder;
    folder.write(QStringLiteral("a.other"), "{\\rtf1 other}");
    folder.write(QStringLiteral("b.rtf"), "{\\rtf1 rich}");
    ControlFixture fixture;
    TRichEditStrings& lines = fixture.control->Lines;
    fixture.load("{\\rtf1 bytes}");
    EXPECT_EQ(lines.Converter(), nullptr) << "streams use a converter for the one call";
    lines.LoadFromFile(folder.file(QStringLiteral("a.other")));
    EXPECT_EQ(lines.Converter(), nullptr) << "an extension outside the list makes none";
    lines.SaveToFile(folder.file(QStringLiteral("a.txt")));
    const TConversion* made = lines.Converter();
    EXPECT_NE(made, nullptr);
    lines.LoadFromFile(folder.file(QStringLiteral("b.rtf")));
    EXPECT_EQ(lines.Converter(), made);
    EXPECT_EQ(lines.Text(), QStringLiteral("rich\r\n"));
    EXPECT_THROW(lines.LoadFromFile(folder.file(QStringLiteral("missing.txt"))), EFOpenError);
    EXPECT_EQ(lines.Converter(), nullptr);
}

TEST(LoadSave, streamsGoThroughTheDefaultConverterUntilAFileMakesOne) {
    const struct {
        const char* name;
        TConversionClass conversion;
        bool loads;
    } cases[] = {
        {"a byte at a time", newConversion<ByteAtATimeConversion>, true},
        {"throwing", newConversion<ThrowingConversion>, false},
        {"refusing", newConversion<RefusingConversion>, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.write(QStringLiteral("note.txt"), "from the file");
        ControlFixture fixture;
        TRichEditStrings& lines = fixture.control->Lines;
        fixture.load("{\\rtf1 kept}");
        fixture.control->DefaultConverter = c.conversion;
        // Plain-text format makes the stream go through line-end handling, so a lone CR and a lone
        // LF each become CR LF.
        lines.StreamFormat = sfPlainText;
        if (c.loads) {
            fixture.load("a\r\nb\rc\nd");
            EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n")) << "a CR LF split between reads is one line end";
        } else {
            // With a failing default converter, the stream load leaves the old text as it was and
            // the save fails too.
            EXPECT_THROW(fixture.load("new text"), EOutOfResources);
            EXPECT_EQ(lines.Text(), QStringLiteral("kept\r\n"));
            EXPECT_THROW(fixture.saved(), EOutOfResources);
        }
        // Loading a file makes and keeps a converter of its own, so the later stream load and save
        // no longer use the failing default and succeed.
        lines.LoadFromFile(folder.file(QStringLiteral("note.txt")));
        fixture.load("the kept converter reads");
        EXPECT_EQ(lines.Text(), QStringLiteral("the kept converter reads\r\n"));
        // The saved text has no CR LF after the last line, even though Text() shows one.
        EXPECT_EQ(fixture.saved(), "the kept converter reads");
    }
}

TEST(LoadSave, aConverterThatFailsGivesTheStreamMessages) {
    ControlFixture fixture;
    // The converter's std::runtime_error must not escape: each failure is rethrown as
    // EOutOfResources carrying the stream message.
    fixture.control->DefaultConverter = newConversion<ThrowingConversion>;
    const struct {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"Failed to Load Stream", [&] { fixture.load("{\\rtf1 x}"); }},
        {"Failed to Save Stream", [&] { fixture.saved(); }},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Only EOutOfResources is caught, so a different exception type escapes and fails the
            // test, and no exception at all is reported here.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const EOutOfResources& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
