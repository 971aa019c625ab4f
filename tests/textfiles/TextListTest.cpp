/*
 * Tests two line formats. Text lists are read with any line end and written with CR LF after every
 * line, one byte per letter. In tree text, leading tabs or blanks give a node's level, and a level
 * that jumps is lowered to one below the line before.
 */
#include "support/TestFolders.h"
#include "textfiles/TextList.h"
#include "textfiles/TreeText.h"

#include <gtest/gtest.h>

using namespace textfiles;

TEST(TextList, everyKindOfLineEndEndsALine) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // A last line without an end still counts, and a final end adds no empty line. "\n\r" is two
    // ends with an empty line between them, because only CR LF is taken as a single end.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"\xCF\xF0\xE8\r\n", {QStringLiteral("При")}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseTextList(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(TextList, writesCrLfAfterEveryLineTheLastToo) {
    // Each of the three lines gets its CR LF, the empty one too, and the three Cyrillic letters
    // become three bytes.
    EXPECT_EQ(formatTextList({"Menue", QStringLiteral("Дом"), ""}), QByteArray("Menue\r\n\xC4\xEE\xEC\r\n\r\n"));
    EXPECT_EQ(formatTextList({}), QByteArray());
}

TEST(TextList, missingFileReadsEmptyAndSavingReplacesWhole) {
    TestFolder folder;
    EXPECT_TRUE(loadTextList(folder.file("missing")).isEmpty());
    ASSERT_TRUE(saveTextList(folder.file("list"), {"one", "two"}));
    EXPECT_EQ(folder.read("list"), QByteArray("one\r\ntwo\r\n"));
    ASSERT_TRUE(saveTextList(folder.file("list"), {"three"}));
    EXPECT_EQ(folder.read("list"), QByteArray("three\r\n"));
    // A missing folder is not created, so saving into it fails.
    EXPECT_FALSE(saveTextList(folder.file("no/such/folder/list"), {"x"}));
}

TEST(TreeText, levelsFromTabsOrBlanks) {
    // Each tab or blank counts as one level, so "\tChild" is at level 1 and "  Grand" at level 2.
    // The empty line is dropped, "\t" stays as an empty node at level 1, and on writing back
    // blanks become tabs.
    const ParsedTree tree = parseTreeText("Root\r\n\tChild\r\n  Grand\r\n\r\nNext\r\n\t\r\n");
    ASSERT_EQ(tree.lines.size(), 5u);
    const int levels[] = {0, 1, 2, 0, 1};
    const char* texts[] = {"Root", "Child", "Grand", "Next", ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree.lines[i].level, levels[i]);
        EXPECT_EQ(tree.lines[i].text, QLatin1String(texts[i]));
    }
    EXPECT_EQ(tree.firstBadLine, -1);
    EXPECT_EQ(formatTreeText(tree.lines), QByteArray("Root\r\n\tChild\r\n\t\tGrand\r\nNext\r\n\t\r\n"));
}

TEST(TreeText, levelJumpKeepsEveryNodeOneLevelBelowItsPredecessor) {
    // "Deep" jumps from level 0 to 3, so it becomes 1; "Deeper" keeps one level below it at 2;
    // "Again" after "B" becomes 1. The first fault is index 1, reported with its level and text as
    // read.
    const ParsedTree tree = parseTreeText("A\r\n\t\t\tDeep\r\n\t\t\t\tDeeper\r\nB\r\n\t\t\tAgain\r\n");
    ASSERT_EQ(tree.lines.size(), 5u);
    EXPECT_EQ(tree.firstBadLine, 1);
    EXPECT_EQ(tree.badLevel, 3);
    EXPECT_EQ(tree.badText, QStringLiteral("Deep"));
    EXPECT_EQ(formatTreeText(tree.lines), QByteArray("A\r\n\tDeep\r\n\t\tDeeper\r\nB\r\n\tAgain\r\n"));
}

TEST(TreeText, blanksLiftedToTheTopLevelHoldNoNode) {
    // A leading "\t" has no parent and is lifted to level 0. There an empty node would be written
    // as a bare CR LF and read back as nothing, so it is dropped, and the lift is not reported as
    // a fault.
    const ParsedTree tree = parseTreeText("\t\r\nA\r\n\t\r\n");
    EXPECT_EQ(formatTreeText(tree.lines), QByteArray("A\r\n\t\r\n"));
    EXPECT_EQ(tree.firstBadLine, -1);
}

TEST(TreeText, onlyNodesThatReadBackInPlaceAreStorable) {
    struct Case {
        int level;
        const char* text;
        bool keeps;
    };
    // An empty node at level 0 would be a blank line, and a leading blank at level 0 or a tab at
    // level 2 would read back one level deeper; trailing blanks are kept.
    const Case cases[] = {{0, "A", true}, {0, "", false}, {1, "", true}, {0, " A", false}, {2, "\tA", false}, {1, "A ", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(keepsItsPlace(c.level, c.text), c.keeps) << c.level << c.text;
        if (!c.keeps) continue;
        // What keeps its place reads back as written below a parent line.
        std::vector<TreeLine> lines;
        // A parent line at each level above keeps the line from being lifted as a jump.
        for (int level = 0; level < c.level; ++level) lines.push_back({level, "p"});
        lines.push_back({c.level, c.text});
        const ParsedTree back = parseTreeText(formatTreeText(lines));
        ASSERT_EQ(back.lines.size(), lines.size()) << c.text;
        EXPECT_EQ(back.lines.back().level, c.level);
        EXPECT_EQ(back.lines.back().text, QString(c.text));
    }
}
