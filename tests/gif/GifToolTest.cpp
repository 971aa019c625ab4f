// giftool as the tests and benchmarks use it: info, topnm and frompnm on files made by
// ImageMagick, checked by ImageMagick, giflib's tools and gifsicle.

#include "GifTestSupport.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

// Runs giftool from the build's binary folder through the shell, with stderr merged into the
// returned text; the exit status goes to *code.
QString giftool(const QString& arguments, int* code) {
    return QString::fromUtf8(runShell(QStringLiteral("'%1/giftool' %2 2>&1").arg(QLatin1String(LEDGROVE_BIN_DIR), arguments), code));
}

class GifToolTest : public ::testing::Test {
protected:
    // Every test builds its input with ImageMagick's convert, so the whole fixture is skipped
    // without it.
    void SetUp() override {
        if (!haveProgram(QStringLiteral("convert"))) GTEST_SKIP() << "ImageMagick is not installed";
    }
    // Runs convert inside the test folder so the output name lands there, checks its exit status
    // and returns that file's path.
    QString make(const QString& name, const QString& convertArguments) {
        int code = 0;
        runShell(QStringLiteral("cd '%1' && convert %2 %3").arg(folder.path(), convertArguments, name), &code);
        EXPECT_EQ(code, 0) << convertArguments.toStdString();
        return folder.file(name);
    }
    TestFolder folder;
};

}  // namespace

// Delays are in hundredths, and -dispose background shows as disposal 2. Each frame gives one
// line, with the second frame listed as having a local table.
TEST_F(GifToolTest, infoListsEveryFrame) {
    const QString file = make(QStringLiteral("x.gif"), QStringLiteral("-delay 10 -size 20x10 xc:red -delay 35 -dispose background xc:green -loop 0"));
    int code = -1;
    EXPECT_EQ(giftool(QStringLiteral("info '%1'").arg(file), &code),
              QStringLiteral("0 size=20x10 position=0,0 colors=2 table=global interlace=no delay=10 disposal=0 transparent=- corrupted=no\n"
                             "1 size=20x10 position=0,0 colors=2 table=local interlace=no delay=35 disposal=2 transparent=- corrupted=no\n"));
    EXPECT_EQ(code, 0);
}

// Keeping three quarters of a plasma GIF cuts the stream short. info must still describe frame 0
// and exit with 0 while flagging the frame as corrupted.
TEST_F(GifToolTest, damagedFrameIsReportedAsCorrupted) {
    const std::string bytes = giftest::readBinary(make(QStringLiteral("x.gif"), QStringLiteral("-seed 1 -size 50x40 plasma:")).toStdString());
    folder.write(QStringLiteral("cut.gif"), QByteArray::fromStdString(bytes.substr(0, bytes.size() * 3 / 4)));
    int code = -1;
    const QString info = giftool(QStringLiteral("info '%1'").arg(folder.file(QStringLiteral("cut.gif"))), &code);
    EXPECT_TRUE(info.startsWith(QStringLiteral("0 size=50x40 "))) << info.toStdString();
    EXPECT_TRUE(info.endsWith(QStringLiteral(" corrupted=yes\n"))) << info.toStdString();
    EXPECT_EQ(code, 0);
}

// Both text that is not a GIF and an empty file make info and topnm exit with 1 and the reader's
// message. topnm must leave no out.ppm behind.
TEST_F(GifToolTest, notAGifExitsWithItsMessage) {
    for (const QByteArray& bytes : {QByteArray("PNG is not this"), QByteArray()}) {
        folder.write(QStringLiteral("x.gif"), bytes);
        for (const QString& command : {QStringLiteral("info '%1'"), QStringLiteral("topnm '%1' 0 out.ppm")}) {
            int code = -1;
            EXPECT_TRUE(giftool(command.arg(folder.file(QStringLiteral("x.gif"))), &code).endsWith(QStringLiteral(": Unknown GIF version\n")));
            EXPECT_EQ(code, 1);
        }
    }
    EXPECT_FALSE(folder.read(QStringLiteral("out.ppm")));
}

// The file holds two frames, a colour-reduced plasma and a gradient, saved interlaced. Each frame
// giftool writes must match ImageMagick's own 8-bit PPM of that frame byte for byte.
TEST_F(GifToolTest, topnmGivesImageMagicksPixels) {
    const QString file = make(QStringLiteral("x.gif"), QStringLiteral("-seed 5 -size 31x17 plasma: -colors 40 -size 31x17 gradient:red-blue -interlace GIF"));
    for (int frame : {0, 1}) {
        int code = -1;
        giftool(QStringLiteral("topnm '%1' %2 '%3'").arg(file).arg(frame).arg(folder.file(QStringLiteral("out.ppm"))), &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(folder.read(QStringLiteral("out.ppm")), runShell(QStringLiteral("convert '%1[%2]' -depth 8 ppm:-").arg(file).arg(frame)));
    }
}

TEST_F(GifToolTest, frompnmWritesWhatTheOutsideToolsRead) {
    const QString ppm = make(QStringLiteral("in.ppm"), QStringLiteral("-seed 6 -size 64x48 plasma: -colors 200 -depth 8"));
    const QString out = folder.file(QStringLiteral("out.gif"));
    int code = -1;
    giftool(QStringLiteral("frompnm '%1' '%2'").arg(ppm, out), &code);
    ASSERT_EQ(code, 0);
    // Up to 256 colours come through exactly.
    EXPECT_EQ(runShell(QStringLiteral("compare -metric AE '%1' '%2' null: 2>&1").arg(ppm, out)).trimmed(), "0");
    if (haveProgram(QStringLiteral("giftopnm"))) {
        EXPECT_EQ(runShell(QStringLiteral("giftopnm '%1' 2>/dev/null").arg(out)), folder.read(QStringLiteral("in.ppm")));
    }

    // With 2 colours and interlacing, the single frame reports a 2-entry global table and
    // ImageMagick counts 2 distinct colours. giftext, when installed, must read the file without
    // error.
    giftool(QStringLiteral("frompnm '%1' '%2' --colors 2 --interlace").arg(ppm, out), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(giftool(QStringLiteral("info '%1'").arg(out), &code),
              QStringLiteral("0 size=64x48 position=0,0 colors=2 table=global interlace=yes delay=0 disposal=0 transparent=- corrupted=no\n"));
    EXPECT_EQ(runShell(QStringLiteral("convert '%1' -format %k info:").arg(out)), "2");
    if (haveProgram(QStringLiteral("giftext"))) {
        runShell(QStringLiteral("giftext '%1' >/dev/null 2>&1").arg(out), &code);
        EXPECT_EQ(code, 0);
    }
}
