#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"
#include "workspace/TreeTools.h"

#include <gtest/gtest.h>

using namespace workspace;

namespace {

using Files = QMap<QString, QByteArray>;

QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

}  // namespace

TEST(NodeSearch, foldLowersLatinEverywhereAndOnlyAFirstCyrillicCapital) {
    const std::pair<QString, QString> cases[] = {
        {"Hello WORLD", "hello world"},
        {"Привет", "привет"},
        {"ПРИВЕТ", "пРИВЕТ"},
        {"мир ПРИВЕТ", "мир ПРИВЕТ"},
        {"Ёлка", "Ёлка"},
        {"ёЛКА", "ёЛКА"},
        {"Яблоко", "яблоко"},
        {"АZ", "аz"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(foldSearchText(in), out) << in.toStdString();
}

TEST(NodeSearch, resultsAreTheFoldedLinesThatHoldTheKeyWithTheirNumbers) {
    const std::vector<textfiles::TreeLine> tree =
        textfiles::parseTreeText(cp1251("Menue\r\n\tПривет мир\r\n\t\tпривет\r\n\tМир ПРИВЕТ\r\n\tКонец слова\r\nЁлка\r\n\tAbc Def\r\n")).lines;
    struct Case {
        QString typed;
        QStringList results;
    };
    const Case cases[] = {
        {"Привет", {"привет мир <1>", "привет <2>"}},
        {"  привет ", {"привет мир <1>", "привет <2>"}},
        {"ПРИВЕТ", {}},
        {"мир", {"привет мир <1>", "мир ПРИВЕТ <3>"}},
        {"ва", {"конец слова <4>"}},
        {"Ёлка", {"Ёлка <5>"}},
        {"ёлка", {}},
        {"DEF", {"abc def <6>"}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(searchTreeLines(tree, searchKey(c.typed)), c.results) << c.typed.toStdString();
}

TEST(NodeSearch, linesThatHoldNoNodeAreNotCounted) {
    const std::vector<textfiles::TreeLine> tree = textfiles::parseTreeText("a\r\n\r\nb\r\n   \r\nc\r\n\tb2\r\n").lines;
    // The empty line holds no node; the blanks below "b" are a node without text.
    EXPECT_EQ(searchTreeLines(tree, searchKey("b")), (QStringList{"b <1>", "b2 <4>"}));
}

TEST(NodeSearch, resultLineNamesItsNodesIndex) {
    const std::pair<QString, int> cases[] = {
        {"привет мир <1>", 1}, {" a <b> <12> ", 12}, {"x<<3>", 3}, {"no number", -1}, {"x <abc>", -1}, {"<>", -1}, {"", -1},
    };
    for (const auto& [line, index] : cases) EXPECT_EQ(searchResultIndex(line), index) << line.toStdString();
}

TEST(History, closeKeepsTheLastFiftyNames) {
    QStringList sixty;
    for (int i = 0; i < 60; ++i) sixty.append(QString::number(i));
    EXPECT_EQ(namesToKeep(sixty), sixty.mid(10));
    EXPECT_EQ(namesToKeep(sixty.mid(10)), sixty.mid(10));
    EXPECT_EQ(namesToKeep({"a", "b"}), QStringList({"a", "b"}));
}

TEST(History, nameFindsTheFirstNodeWithThatTrimmedText) {
    const QStringList texts = {"Menue", " Заметка ", "Заметка", "B"};
    EXPECT_EQ(firstNodeNamed(texts, "Заметка"), 1);
    EXPECT_EQ(firstNodeNamed(texts, "B"), 3);
    EXPECT_EQ(firstNodeNamed(texts, "нет"), -1);
}

// Two projects side by side, "A/" the one the node leaves and "B/" the target, compared
// whole before and after.
TEST(NodeMove, nodeAndItsFileMoveOrNothingChanges) {
    const QByteArray targetTree = cp1251("Menue\r\n\tПапка\r\n\tДругое\r\n");
    struct Case {
        const char* name;
        Files before;
        QString node;
        QString target;  // folder the node goes to, inside the test folder
        int dropIndex;
        QString message;  // empty when the move succeeds
        Files after;      // the files that differ from `before`; a null array for a file gone
    };
    const Case cases[] = {
        {"page moves under the drop target, its icon in its place",
         {{"A/Статья.html", "<html>"}, {"A/Статья.htm", "old"}, {"B/Menue", targetTree}, {"B/Menue_ind", "3\r\n4\r\n5\r\n"}},
         "Статья", "B/", 1, "",
         {{"A/Статья.html", {}}, {"B/Статья.html", "<html>"},
          {"B/Menue", cp1251("Menue\r\n\tПапка\r\n\t\tСтатья\r\n\tДругое\r\n")}, {"B/Menue_ind", "3\r\n4\r\n7\r\n5\r\n"}}},
        {".htm page; a short icon file stays as it is",
         {{"A/Page.htm", "<p>"}, {"B/menue", targetTree}, {"B/Menue_ind", "3\r\n"}},
         "Page", "B/", 2, "",
         {{"A/Page.htm", {}}, {"B/Page.htm", "<p>"}, {"B/menue", cp1251("Menue\r\n\tПапка\r\n\tДругое\r\n\t\tPage\r\n")}}},
        {"note: the .txt wins over the .rtf, as the node shows",
         {{"A/Note.rtf", "{\\rtf1}"}, {"A/Note.txt", "text"}, {"B/Menue", targetTree}},
         "Note", "B/", 0, "",
         {{"A/Note.txt", {}}, {"B/Note.txt", "text"}, {"B/Menue", cp1251("Menue\r\n\tNote\r\n\tПапка\r\n\tДругое\r\n")}}},
        {"no file", {{"A/Other.rtf", "x"}, {"B/Menue", targetTree}}, "Note", "B/", 0, "The is no file for move.", {}},
        {"a file of that name in the target",
         {{"A/Note.rtf", "mine"}, {"B/Note.rtf", "theirs"}, {"B/Menue", targetTree}},
         "Note", "B/", 0, "already exists", {}},
        {"the current project is no target",
         {{"A/Note.rtf", "mine"}, {"A/Menue", targetTree}}, "Note", "A/", 0, "already in this project", {}},
        {"the same project by another path", {{"A/Note.rtf", "mine"}, {"A/Menue", targetTree}}, "Note", "A/../A/", 0,
         "already in this project", {}},
        {"a target tree that cannot be read: nothing moves",
         {{"A/Note.rtf", "mine"}, {"B/Menue/x", "a folder where the tree should be"}},
         "Note", "B/", 0, "could not be read", {}},
        {"nodes added to the target since it was shown stay, the icons follow the tree on disk",
         {{"A/Note.rtf", "mine"}, {"B/Menue", cp1251("Menue\r\n\tНовый\r\n\tПапка\r\n\t\tВнутри\r\n\tДругое\r\n")},
          {"B/Menue_ind", "1\r\n2\r\n3\r\n4\r\n5\r\n"}},
         "Note", "B/", 1, "",
         {{"A/Note.rtf", {}}, {"B/Note.rtf", "mine"},
          {"B/Menue", cp1251("Menue\r\n\tНовый\r\n\tПапка\r\n\t\tNote\r\n\t\tВнутри\r\n\tДругое\r\n")},
          {"B/Menue_ind", "1\r\n2\r\n3\r\n7\r\n4\r\n5\r\n"}}},
        {"the drop target is gone from the target's tree: nothing moves",
         {{"A/Note.rtf", "mine"}, {"B/Menue", cp1251("Menue\r\n\tДругое\r\n")}}, "Note", "B/", 1, "no longer in", {}},
        {"lines of the target that hold no node go with their icon lines",
         {{"A/Note.rtf", "mine"}, {"B/Menue", cp1251("Menue\r\n\r\n\tПапка\r\n\tДругое\r\n\r\n")},
          {"B/Menue_ind", "1\r\n9\r\n2\r\n3\r\n8\r\n"}},
         "Note", "B/", 2, "",
         {{"A/Note.rtf", {}}, {"B/Note.rtf", "mine"},
          {"B/Menue", cp1251("Menue\r\n\tПапка\r\n\tДругое\r\n\t\tNote\r\n")},
          {"B/Menue_ind", "1\r\n2\r\n3\r\n7\r\n8\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        for (auto it = c.before.begin(); it != c.before.end(); ++it) folder.write(it.key(), it.value());
        const std::vector<textfiles::TreeLine> tree = textfiles::parseTreeText(targetTree).lines;
        const NodeMove move = moveNodeToProject(folder.file("A/"), c.node, 7, folder.file(c.target), tree, c.dropIndex);
        Files expected = c.before;
        for (auto it = c.after.begin(); it != c.after.end(); ++it) {
            if (it.value().isNull())
                expected.remove(it.key());
            else
                expected.insert(it.key(), it.value());
        }
        EXPECT_EQ(folder.snapshot(), expected);
        EXPECT_EQ(move.moved, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(move.message.isEmpty());
        } else {
            EXPECT_TRUE(move.message.contains(c.message)) << move.message.toStdString();
        }
    }
}

TEST(NodeMove, dropTargetIsFoundByItsPlaceInTheTreeAsItStandsNow) {
    const std::vector<textfiles::TreeLine> shown = textfiles::parseTreeText("R\r\n\tA\r\n\tA\r\n\t\tX\r\nS\r\n").lines;
    const std::vector<textfiles::TreeLine> now = textfiles::parseTreeText("N\r\nR\r\n\tA\r\n\t\tnew\r\n\tB\r\n\tA\r\n\t\tX\r\nS\r\n").lines;
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 5}, {3, 6}, {4, 7}, {5, -1}, {-1, -1}};
    for (const auto& [index, place] : cases) EXPECT_EQ(samePlace(shown, index, now), place) << index;
    EXPECT_EQ(samePlace(shown, 3, textfiles::parseTreeText("R\r\n\tA\r\n\t\tX\r\n").lines), -1) << "the second A is gone";
}
