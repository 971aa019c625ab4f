/*
 * Tests the workspace tree helpers against small trees and real folders. It covers how search text
 * is folded and matched over parsed tree lines, how the history list is trimmed and how a name is
 * looked up, and how a node moves with its subtree and files from one project folder to another.
 * Tree text is CP1251 bytes that textfiles::parseTreeText turns into TreeLine records, and both
 * the search and move helpers take those records. Each move case writes two folders, A/ and B/,
 * runs moveNodeToProject, then compares the whole folder snapshot with the expected files and
 * checks the moved flag and the message.
 */
#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"
#include "workspace/TreeTools.h"

#include <gtest/gtest.h>

using namespace workspace;

namespace {

using Files = QMap<QString, QByteArray>;

// Tree files are stored in CP1251, so Cyrillic tree text goes through this before parseTreeText;
// pure ASCII literals are passed to it directly.
QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

}  // namespace

// The cases pin the folding rule down: Latin capitals are lowered anywhere, a Cyrillic capital
// only as the first character, and Ё not even there; "ПРИВЕТ" gives "пРИВЕТ", while "мир ПРИВЕТ"
// and "Ёлка" come back unchanged.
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
    // The input is streamed after the expectation so a failure names the case that failed.
    for (const auto& [in, out] : cases) EXPECT_EQ(foldSearchText(in), out) << in.toStdString();
}

TEST(NodeSearch, resultsAreTheFoldedLinesThatHoldTheKeyWithTheirNumbers) {
    // Node indexes start at 0 for "Menue", so "Привет мир" is 1, "привет" 2, "Мир ПРИВЕТ" 3,
    // "Конец слова" 4, "Ёлка" 5 and "Abc Def" 6; these are the numbers shown in angle brackets.
    const std::vector<textfiles::TreeLine> tree =
        textfiles::parseTreeText(cp1251("Menue\r\n\tПривет мир\r\n\t\tпривет\r\n\tМир ПРИВЕТ\r\n\tКонец слова\r\nЁлка\r\n\tAbc Def\r\n")).lines;
    struct Case {
        QString typed;
        QStringList results;
    };
    // Typed text is trimmed and folded like the lines: "Привет" folds to "привет" and is found in
    // nodes 1 and 2, but "ПРИВЕТ" folds to "пРИВЕТ", which no folded line holds. "ва" matches
    // inside a word, "ёлка" misses because "Ёлка" keeps its capital, and blank or empty keys find
    // nothing.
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
    // searchKey turns what was typed into the key; each result is the folded line, a space, and
    // the node index in angle brackets.
    for (const Case& c : cases) EXPECT_EQ(searchTreeLines(tree, searchKey(c.typed)), c.results) << c.typed.toStdString();
}

TEST(NodeSearch, linesThatHoldNoNodeAreNotCounted) {
    // Counting skips the empty line but not the line of spaces: a is 0, b 1, the blanks 2, c 3, b2
    // 4.
    const std::vector<textfiles::TreeLine> tree = textfiles::parseTreeText("a\r\n\r\nb\r\n   \r\nc\r\n\tb2\r\n").lines;
    // The empty line holds no node; the blanks below "b" are a node without text.
    EXPECT_EQ(searchTreeLines(tree, searchKey("b")), (QStringList{"b <1>", "b2 <4>"}));
}

TEST(NodeSearch, resultLineNamesItsNodesIndex) {
    // The index is the number in the last angle brackets, trailing spaces allowed: " a <b> <12> "
    // gives 12 and "x<<3>" gives 3, while no brackets, a non-number or empty brackets give -1.
    const std::pair<QString, int> cases[] = {
        {"привет мир <1>", 1}, {" a <b> <12> ", 12}, {"x<<3>", 3}, {"no number", -1}, {"x <abc>", -1}, {"<>", -1}, {"", -1},
    };
    for (const auto& [line, index] : cases) EXPECT_EQ(searchResultIndex(line), index) << line.toStdString();
}

TEST(History, closeKeepsTheLastFiftyNames) {
    QStringList sixty;
    for (int i = 0; i < 60; ++i) sixty.append(QString::number(i));
    // Of the sixty names "0" to "59", the ten oldest are dropped; a list of fifty or fewer is kept
    // as it is.
    EXPECT_EQ(namesToKeep(sixty), sixty.mid(10));
    EXPECT_EQ(namesToKeep(sixty.mid(10)), sixty.mid(10));
    EXPECT_EQ(namesToKeep({"a", "b"}), QStringList({"a", "b"}));
}

TEST(History, nameFindsTheFirstNodeWithThatTrimmedText) {
    const QStringList texts = {"Menue", " Заметка ", "Заметка", "B"};
    // Node 1 wins over node 2 because texts are compared trimmed and the first match counts; a
    // name no node holds gives -1.
    EXPECT_EQ(firstNodeNamed(texts, "Заметка"), 1);
    EXPECT_EQ(firstNodeNamed(texts, "B"), 3);
    EXPECT_EQ(firstNodeNamed(texts, "нет"), -1);
}

// The nodes that move, read from tree text: the first line is the node dragged, and node i
// has image 7 + i.
std::vector<MovingNode> subtree(const QString& treeText) {
    std::vector<MovingNode> nodes;
    for (const textfiles::TreeLine& line : textfiles::parseTreeText(cp1251(treeText)).lines)
        nodes.push_back({line.level, line.text, 7 + static_cast<int>(nodes.size())});
    return nodes;
}

// Node 0 is Menue, 1 is Папка and 2 is Другое; this is also the tree passed as shown to every
// move.
const QByteArray kTargetTree = cp1251("Menue\r\n\tПапка\r\n\tДругое\r\n");

// Two projects side by side, "A/" the one the node leaves and "B/" the target, compared
// whole before and after.
TEST(NodeMove, nodeWithItsChildrenAndAllTheirFilesMovesOrNothingChanges) {
    struct Case {
        const char* name;
        Files before;
        QString nodes;  // tree text of the subtree dragged
        QString target;  // folder the node goes to, inside the test folder
        // Index of the drop target in kTargetTree; the cases show the subtree going in as that
        // node's first child.
        int dropIndex;
        QString message;  // empty when the move succeeds
        Files after;      // the files that differ from `before`; a null array for a file gone
        // Defaulted so that cases without nodes left behind can omit it.
        QStringList remaining = {};  // the nodes that stay in "A/"
    };
    // Menue_ind holds one icon line per tree line, so the moved nodes' images go in at the same
    // place as their tree lines, as in "3,4,5" becoming "3,4,7,5". A short or missing icon file is
    // filled with 0 up to the new lines, as in "3" becoming "3,0,0,7" for a drop under Другое.
    // Name clashes are checked without case and across extensions, and in every failing case the
    // after map is empty, so neither folder may change.
    const Case cases[] = {
        {"page moves under the drop target with both its files, its icon in its place",
         {{"A/Статья.html", "<html>"}, {"A/Статья.htm", "old"}, {"B/Menue", kTargetTree}, {"B/Menue_ind", "3\r\n4\r\n5\r\n"}},
         "Статья", "B/", 1, "",
         {{"A/Статья.html", {}}, {"A/Статья.htm", {}}, {"B/Статья.html", "<html>"}, {"B/Статья.htm", "old"},
          {"B/Menue", cp1251("Menue\r\n\tПапка\r\n\t\tСтатья\r\n\tДругое\r\n")}, {"B/Menue_ind", "3\r\n4\r\n7\r\n5\r\n"}}},
        {".htm page; a short icon file is filled so that the page keeps its icon",
         {{"A/Page.htm", "<p>"}, {"B/menue", kTargetTree}, {"B/Menue_ind", "3\r\n"}},
         "Page", "B/", 2, "",
         {{"A/Page.htm", {}}, {"B/Page.htm", "<p>"}, {"B/menue", cp1251("Menue\r\n\tПапка\r\n\tДругое\r\n\t\tPage\r\n")},
          {"B/Menue_ind", "3\r\n0\r\n0\r\n7\r\n"}}},
        {"note with a .txt and an .rtf: both go, none is left in no node",
         {{"A/Note.rtf", "{\\rtf1}"}, {"A/Note.txt", "text"}, {"B/Menue", kTargetTree}},
         "Note", "B/", 0, "",
         {{"A/Note.rtf", {}}, {"A/Note.txt", {}}, {"B/Note.rtf", "{\\rtf1}"}, {"B/Note.txt", "text"},
          {"B/Menue", cp1251("Menue\r\n\tNote\r\n\tПапка\r\n\tДругое\r\n")}, {"B/Menue_ind", "0\r\n7\r\n"}}},
        {"three levels: every node under the drop target in its shape and icons, every file beside it",
         {{"A/Alpha.rtf", "alpha"}, {"A/KidTxt.txt", "kid txt"}, {"A/Внук.htm", "<p>grand"}, {"A/KidRtf.rtf", "kid rtf"},
          {"A/Other.rtf", "stays"}, {"B/Menue", kTargetTree}, {"B/Menue_ind", "3\r\n4\r\n5\r\n"}},
         "Alpha\r\n\tKidTxt\r\n\t\tВнук\r\n\tKidRtf\r\n", "B/", 1, "",
         {{"A/Alpha.rtf", {}}, {"A/KidTxt.txt", {}}, {"A/Внук.htm", {}}, {"A/KidRtf.rtf", {}},
          {"B/Alpha.rtf", "alpha"}, {"B/KidTxt.txt", "kid txt"}, {"B/Внук.htm", "<p>grand"}, {"B/KidRtf.rtf", "kid rtf"},
          {"B/Menue", cp1251("Menue\r\n\tПапка\r\n\t\tAlpha\r\n\t\t\tKidTxt\r\n\t\t\t\tВнук\r\n\t\t\tKidRtf\r\n\tДругое\r\n")},
          {"B/Menue_ind", "3\r\n4\r\n7\r\n8\r\n9\r\n10\r\n5\r\n"}}},
        {"files found whatever their case keep their names; a saved .shtm page goes too; nodes without a file move as nodes",
         {{"A/up.RTF", "up"}, {"A/Saved.SHTM", "<p>s"}, {"A/Saved.Html", "<p>h"}, {"B/Menue", kTargetTree},
          {"B/Menue_ind", "3\r\n4\r\n5\r\n"}},
         "Up\r\n\tSaved\r\n\tEmpty\r\n", "B/", 2, "",
         {{"A/up.RTF", {}}, {"A/Saved.SHTM", {}}, {"A/Saved.Html", {}},
          {"B/up.RTF", "up"}, {"B/Saved.SHTM", "<p>s"}, {"B/Saved.Html", "<p>h"},
          {"B/Menue", cp1251("Menue\r\n\tПапка\r\n\tДругое\r\n\t\tUp\r\n\t\t\tSaved\r\n\t\t\tEmpty\r\n")},
          {"B/Menue_ind", "3\r\n4\r\n5\r\n7\r\n8\r\n9\r\n"}}},
        {"nodes of one name share their files, which move once",
         {{"A/Twin.rtf", "twin"}, {"B/Menue", kTargetTree}},
         "Twin\r\n\tTwin\r\n", "B/", 0, "",
         {{"A/Twin.rtf", {}}, {"B/Twin.rtf", "twin"}, {"B/Menue", cp1251("Menue\r\n\tTwin\r\n\t\tTwin\r\n\tПапка\r\n\tДругое\r\n")},
          {"B/Menue_ind", "0\r\n7\r\n8\r\n"}}},
        {"no file", {{"A/Other.rtf", "x"}, {"B/Menue", kTargetTree}}, "Note", "B/", 0, "The is no file for move.", {}},
        {"a file of that name in the target",
         {{"A/Note.rtf", "mine"}, {"B/Note.rtf", "theirs"}, {"B/Menue", kTargetTree}},
         "Note", "B/", 0, "The file \"B/Note.rtf\" already exists", {}},
        {"a file of the name under another extension and case: the target would open it for the note",
         {{"A/Beta.rtf", "beta one"}, {"B/BETA.txt", "beta two"}, {"B/Menue", kTargetTree}},
         "Beta", "B/", 0, "The file \"B/BETA.txt\" already exists", {}},
        {"a page of the name, though the note is text",
         {{"A/Beta.rtf", "beta one"}, {"B/beta.HTML", "<p>"}, {"B/Menue", kTargetTree}},
         "Beta", "B/", 0, "The file \"B/beta.HTML\" already exists", {}},
        {"a node of the name, whatever its case, even without a file",
         {{"A/Папка.rtf", "mine"}, {"B/Menue", kTargetTree}}, "ПАПКА", "B/", 2,
         "A node \"ПАПКА\" already exists", {}},
        {"a child's name is taken: nothing moves, the node dragged neither",
         {{"A/Alpha.rtf", "alpha"}, {"A/Kid.txt", "kid"}, {"B/kid.Rtf", "theirs"}, {"B/Menue", kTargetTree}},
         "Alpha\r\n\tKid\r\n", "B/", 0, "The file \"B/kid.Rtf\" already exists", {}},
        {"a folder of a child's file name", {{"A/Alpha.rtf", "alpha"}, {"A/Kid.txt", "kid"}, {"B/Kid.txt/x", "in a folder"},
                                             {"B/Menue", kTargetTree}},
         "Alpha\r\n\tKid\r\n", "B/", 0, "The file \"B/Kid.txt\" already exists", {}},
        {"the current project is no target",
         {{"A/Note.rtf", "mine"}, {"A/Menue", kTargetTree}}, "Note", "A/", 0, "already in this project", {}},
        {"the same project by another path", {{"A/Note.rtf", "mine"}, {"A/Menue", kTargetTree}}, "Note", "A/../A/", 0,
         "already in this project", {}},
        {"a target tree that cannot be read: nothing moves",
         {{"A/Note.rtf", "mine"}, {"B/Menue/x", "a folder where the tree should be"}},
         "Note", "B/", 0, "could not be read", {}},
        {"a target icon file that cannot be written: the files go back",
         {{"A/Note.rtf", "mine"}, {"A/Kid.txt", "kid"}, {"B/Menue", kTargetTree}, {"B/Menue_ind/x", "a folder"}},
         "Note\r\n\tKid\r\n", "B/", 0, "could not be written", {}},
        {"nodes added to the target since it was shown stay, the icons follow the tree on disk",
         {{"A/Note.rtf", "mine"}, {"B/Menue", cp1251("Menue\r\n\tНовый\r\n\tПапка\r\n\t\tВнутри\r\n\tДругое\r\n")},
          {"B/Menue_ind", "1\r\n2\r\n3\r\n4\r\n5\r\n"}},
         "Note", "B/", 1, "",
         {{"A/Note.rtf", {}}, {"B/Note.rtf", "mine"},
          {"B/Menue", cp1251("Menue\r\n\tНовый\r\n\tПапка\r\n\t\tNote\r\n\t\tВнутри\r\n\tДругое\r\n")},
          {"B/Menue_ind", "1\r\n2\r\n3\r\n7\r\n4\r\n5\r\n"}}},
        {"the drop target is gone from the target's tree: nothing moves",
         {{"A/Note.rtf", "mine"}, {"B/Menue", cp1251("Menue\r\n\tДругое\r\n")}}, "Note", "B/", 1, "no longer in", {}},
        {"a file a node staying behind still names stays for it: the target gets a copy",
         {{"A/Work.rtf", "work"}, {"A/Ideas.rtf", "shared ideas"}, {"B/Menue", kTargetTree}},
         "Work\r\n\tIdeas\r\n", "B/", 0, "",
         {{"A/Work.rtf", {}}, {"B/Work.rtf", "work"}, {"B/Ideas.rtf", "shared ideas"},
          {"B/Menue", cp1251("Menue\r\n\tWork\r\n\t\tIdeas\r\n\tПапка\r\n\tДругое\r\n")}, {"B/Menue_ind", "0\r\n7\r\n8\r\n"}},
         {"Home", "IDEAS"}},
        {"the node dragged shares its name with one that stays: both its files are copied",
         {{"A/Twin.rtf", "twin"}, {"A/twin.TXT", "twin text"}, {"B/Menue", kTargetTree}},
         "Twin\r\n", "B/", 0, "",
         {{"B/Twin.rtf", "twin"}, {"B/twin.TXT", "twin text"},
          {"B/Menue", cp1251("Menue\r\n\tTwin\r\n\tПапка\r\n\tДругое\r\n")}, {"B/Menue_ind", "0\r\n7\r\n"}},
         {"Other", "Twin"}},
        {"a copy made goes again when the move fails later",
         {{"A/Note.rtf", "mine"}, {"A/Kid.txt", "kid"}, {"B/Menue", kTargetTree}, {"B/Menue_ind/x", "a folder"}},
         "Note\r\n\tKid\r\n", "B/", 0, "could not be written", {}, {"Kid"}},
        {"a child's name too long for the target's file names: nothing moves",
         {{"A/Alpha.rtf", "alpha"}, {"B/Menue", kTargetTree}},
         "Alpha\r\n\t" + QString(114, QChar(u'ж')) + "\r\n", "B/", 0, "is longer than the 226 bytes a node name may take on its disk", {}},
        {"a name of the longest length goes",
         {{"A/" + QString(113, QChar(u'ж')) + ".rtf", "long"}, {"B/Menue", kTargetTree}},
         QString(113, QChar(u'ж')), "B/", 0, "",
         {{"A/" + QString(113, QChar(u'ж')) + ".rtf", {}}, {"B/" + QString(113, QChar(u'ж')) + ".rtf", "long"},
          {"B/Menue", cp1251("Menue\r\n\t" + QString(113, QChar(u'ж')) + "\r\n\tПапка\r\n\tДругое\r\n")},
          {"B/Menue_ind", "0\r\n7\r\n"}}},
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
        // A fresh folder for each case keeps one case's files out of the next.
        TestFolder folder;
        for (auto it = c.before.begin(); it != c.before.end(); ++it) folder.write(it.key(), it.value());
        // The shown tree stays kTargetTree even where B/Menue on disk differs, so these cases
        // exercise how the move finds the drop target again in the tree read from disk.
        const std::vector<textfiles::TreeLine> tree = textfiles::parseTreeText(kTargetTree).lines;
        const NodeMove move =
            moveNodeToProject(folder.file("A/"), subtree(c.nodes), folder.file(c.target), tree, c.dropIndex, c.remaining);
        // Expected state is before, with after applied: null arrays remove a file and the others
        // add or replace one.
        Files expected = c.before;
        for (auto it = c.after.begin(); it != c.after.end(); ++it) {
            if (it.value().isNull())
                expected.remove(it.key());
            else
                expected.insert(it.key(), it.value());
        }
        EXPECT_EQ(folder.snapshot(), expected);
        // A move counts as done exactly in the cases that expect no message.
        EXPECT_EQ(move.moved, c.message.isEmpty());
        // Messages hold absolute paths; removing the temporary folder's path leaves relative ones
        // such as "B/Note.rtf".
        const QString message = QString(move.message).replace(folder.path(), QString());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            // Only a fragment of the message is expected, so a substring check is used.
            EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        }
    }
}

// A file that cannot leave its folder, even for root (immutable), second in line: the first
// file goes back and both projects stay as they were, within one file system and, where the
// machine has a second one (/dev/shm), across it, where a move is a copy and a removal.
TEST(NodeMove, aFileThatCannotMoveBringsTheMovedOnesBack) {
    TestFolder source;
    TestFolder sameDisk;
    // A folder under /dev/shm, which may sit on another file system than the default temporary
    // folder.
    TestFolder otherDisk(QStringLiteral("/dev/shm/ledgrove-XXXXXX"));
    std::vector<const TestFolder*> targets = {&sameDisk};
    // The second target is used only when it could be made and really lies on another file system,
    // where a move has to copy and then remove.
    if (otherDisk.isValid() && !onOneFileSystem(source.path(), otherDisk.path())) targets.push_back(&otherDisk);
    const Files projectFiles = {{"Alpha.rtf", "alpha"}, {"Kid.txt", "kid"}, {"Внук.htm", "<p>"}};
    for (const TestFolder* target : targets) {
        SCOPED_TRACE(target->path().toStdString());
        // The source is written again for each target because the successful move at the end of
        // the previous pass emptied it.
        for (auto it = projectFiles.begin(); it != projectFiles.end(); ++it) source.write(it.key(), it.value());
        target->write("Menue", kTargetTree);
        target->write("Menue_ind", "1\r\n2\r\n3\r\n");
        const Files targetBefore = target->snapshot();
        const std::vector<textfiles::TreeLine> tree = textfiles::parseTreeText(kTargetTree).lines;
        // Kid.txt is the second node, so Alpha.rtf has already moved when Kid.txt fails and must
        // be brought back.
        const std::vector<MovingNode> nodes = subtree("Alpha\r\n\tKid\r\n\t\tВнук\r\n");
        {
            // The immutable flag lasts only for this block, so the move after it can succeed.
            const ImmutableFile stuck(source.file("Kid.txt"));
            // When the flag cannot be set, the whole test is skipped, including any target not yet
            // tried.
            if (!stuck.held()) GTEST_SKIP() << "the file system does not keep files immutable here";
            const NodeMove move = moveNodeToProject(source.path(), nodes, target->path(), tree, 1, {});
            EXPECT_FALSE(move.moved);
            // The message names the full source and target paths and the system's error text.
            EXPECT_EQ(move.message, QStringLiteral("The file \"%1\" could not be moved to \"%2\": Operation not permitted; the node stays in this project.")
                                        .arg(source.file("Kid.txt"), target->file("Kid.txt")));
            EXPECT_EQ(source.snapshot(), projectFiles);
            EXPECT_EQ(target->snapshot(), targetBefore);
        }
        // The same move, repeated once the flag is gone, now succeeds, so the failure came only
        // from the stuck file.
        const NodeMove move = moveNodeToProject(source.path(), nodes, target->path(), tree, 1, {});
        EXPECT_TRUE(move.moved) << move.message.toStdString();
        EXPECT_TRUE(source.snapshot().isEmpty());
        EXPECT_EQ(target->read("Kid.txt"), QByteArray("kid"));
        EXPECT_EQ(target->read("Menue"), cp1251("Menue\r\n\tПапка\r\n\t\tAlpha\r\n\t\t\tKid\r\n\t\t\t\tВнук\r\n\tДругое\r\n"));
    }
}

TEST(NodeMove, dropTargetIsFoundByItsPlaceInTheTreeAsItStandsNow) {
    const std::vector<textfiles::TreeLine> shown = textfiles::parseTreeText("R\r\n\tA\r\n\tA\r\n\t\tX\r\nS\r\n").lines;
    const std::vector<textfiles::TreeLine> now = textfiles::parseTreeText("N\r\nR\r\n\tA\r\n\t\tnew\r\n\tB\r\n\tA\r\n\t\tX\r\nS\r\n").lines;
    // Shown R0 A1 A2 X3 S4 map to R1, the first A at 2, the second A at 5 past the new B, X6 and
    // S7. Nodes are matched by their chain of ancestors and by which like-named sibling they are,
    // so index 5 and -1 give -1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 5}, {3, 6}, {4, 7}, {5, -1}, {-1, -1}};
    for (const auto& [index, place] : cases) EXPECT_EQ(samePlace(shown, index, now), place) << index;
    // X was under the second A, which no longer exists, so no place is found even though an X
    // remains.
    EXPECT_EQ(samePlace(shown, 3, textfiles::parseTreeText("R\r\n\tA\r\n\t\tX\r\n").lines), -1) << "the second A is gone";
}
