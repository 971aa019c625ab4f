#include "support/TestFolders.h"
#include "workspace/NodeFiles.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeCommands.h"

#include <gtest/gtest.h>

#include <optional>

using namespace workspace;

namespace {

using Files = QMap<QString, QByteArray>;

TestFolder folderWith(const Files& files) {
    TestFolder folder;
    for (auto it = files.begin(); it != files.end(); ++it) folder.write(it.key(), it.value());
    return folder;
}

}  // namespace

TEST(TreeCommands, cutFirstLevelDropsEveryLinesFirstCharacter) {
    struct Case {
        QByteArray in;
        std::optional<QByteArray> out;
    };
    const Case cases[] = {
        {"Menue\r\n\tA\r\n\t\tB\r\n", QByteArray("enue\r\nA\r\n\tB\r\n")},
        {"\tA\r\n\tB\r\n", QByteArray("A\r\nB\r\n")},
        // A line of one character becomes empty and still counts as a line.
        {"X\r\n\tY\r\n", QByteArray("\r\nY\r\n")},
        {"\xD0\xE0\xE7\xE4\xE5\xEB\r\n\t\xCF\xF3\xED\xEA\xF2\r\n", QByteArray("\xE0\xE7\xE4\xE5\xEB\r\n\xCF\xF3\xED\xEA\xF2\r\n")},
        // One line or none: nothing is written.
        {"Menue\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cutFirstLevel(c.in), c.out) << c.in.toStdString();
}

TEST(TreeCommands, rebuildAddsEachNewFileOnceInListingOrder) {
    struct Case {
        QStringList texts;
        QStringList files;
        QStringList added;
    };
    const Case cases[] = {
        {{"Menue", "a"}, {"a", "b", "c"}, {"b", "c"}},
        {{"Menue"}, {"b", "b", "a"}, {"b", "a"}},
        {{"Menue", "b % about b"}, {"b"}, {"b"}},
        // Names the tree cannot hold are fitted before they are compared.
        {{"Menue", "x?y"}, {"x☃y", "x✓y", "xЖy"}, {"xЖy"}},
        {{"Menue"}, {}, {}},
        // File names are compared without regard to case, Cyrillic letters too.
        {{"Menue", "Note"}, {"NOTE", "note"}, {}},
        {{"Menue", "Первая заметка"}, {"ПЕРВАЯ ЗАМЕТКА"}, {}},
        {{"Menue"}, {"b", "B", "ёлка", "Ёлка"}, {"b", "ёлка"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rebuildAdditions(c.texts, c.files), c.added) << c.files.join('|').toStdString();
}

TEST(TreeCommands, nodeViewPrefersThePageAndTheLastExtensionOfEachKind) {
    struct Case {
        Files files;
        QString node;
        NodeView::Kind kind;
        QString file;
    };
    const Case cases[] = {
        {{{"n.htm", ""}, {"n.html", ""}, {"n.rtf", ""}}, "n", NodeView::Kind::Page, "n.html"},
        {{{"n.htm", ""}, {"n.txt", ""}}, "n", NodeView::Kind::Page, "n.htm"},
        {{{"n.rtf", ""}, {"n.txt", ""}}, "n", NodeView::Kind::Text, "n.txt"},
        {{{"n.rtf", ""}}, "n", NodeView::Kind::Text, "n.rtf"},
        {{{"m.rtf", ""}}, "n", NodeView::Kind::None, ""},
        {{{"n.rtf", ""}}, "../n", NodeView::Kind::None, ""},
        // Any case of the name and the extension; of two spellings of one kind, one steadily.
        {{{"N.HTM", ""}, {"n.Html", ""}, {"n.rtf", ""}}, "n", NodeView::Kind::Page, "n.Html"},
        {{{"Note.RTF", ""}, {"NOTE.txt", ""}}, "note", NodeView::Kind::Text, "NOTE.txt"},
        {{{"Первая заметка.RTF", ""}}, "первая ЗАМЕТКА", NodeView::Kind::Text, "Первая заметка.RTF"},
        {{{"note.rtf", ""}, {"NOTE.RTF", ""}}, "Note", NodeView::Kind::Text, "NOTE.RTF"},
        {{{"note.rtf", ""}, {"NOTE.RTF", ""}}, "note", NodeView::Kind::Text, "note.rtf"},
        // A control character addresses no file, as "/" does.
        {{{"n.rtf", ""}}, QString("n") + QChar(0), NodeView::Kind::None, ""},
        {{{"n\x01.rtf", ""}}, "n\x01", NodeView::Kind::None, ""},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.files);
        const NodeView view = nodeViewFor(folder.path(), c.node);
        EXPECT_EQ(view.kind, c.kind) << c.files.keys().join('|').toStdString();
        EXPECT_EQ(view.file, c.file.isEmpty() ? QString() : folder.file(c.file));
    }
}

// A name already answered by a node file of any extension, in any case, is refused with
// the rest: the node would show that file, and deleting it would erase it.
TEST(TreeCommands, nodeNameRefusalSaysWhyANameCannotBeGiven) {
    const QString taken = "Please enter another name. this name already exists";
    struct Case {
        Files files;
        QString name, own;
        QString refusal;
    };
    const Case cases[] = {
        {{}, "", "a", "Please enter node name"},
        {{}, QStringLiteral("Café 日本"), "a",
         QStringLiteral("The character \"é\" cannot be stored in a node name; please enter the name without it.")},
        {{}, QStringLiteral("a 😀"), "", QStringLiteral("The character \"😀\" cannot be stored in a node name; please enter the name without it.")},
        {{}, QStringLiteral("Заметка №1 «кавычки»"), "a", ""},
        {{}, "x/y", "a", "\"x/y\" cannot name the node's file; please enter another name"},
        {{{"December.rtf", ""}}, "December", "Garden", taken},
        {{{"december.TXT", ""}}, "DECEMBER", "Garden", taken},
        {{{"Декабрь.Htm", ""}}, QStringLiteral("декабрь"), "", taken},
        {{{"d.html", ""}}, "d", "", taken},
        {{{"d.SHTM", ""}}, "d", "x", taken},
        {{{"d.doc", ""}, {"dd.rtf", ""}}, "d", "x", ""},
        // The node's own files, under another case of its name.
        {{{"Note.rtf", ""}}, "NOTE", "note", ""},
        {{{QStringLiteral("Заметка.rtf"), ""}}, QStringLiteral("ЗАМЕТКА"), QStringLiteral("заметка"), ""},
        {{{"a.rtf", ""}}, "a % about a", "a", ""},
        {{{"plan.odt", ""}}, "plan.odt % /home/u/plan.odt", "", ""},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.files);
        EXPECT_EQ(nodeNameRefusal(folder.path(), c.name, c.own), c.refusal) << c.name.toStdString();
    }
}

TEST(TreeCommands, nodeRenameMovesTheFirstFileOrSaysWhy) {
    struct Case {
        Files before;
        QString from, to;
        bool refused;
        QString message;  // "%1" stands for the folder
        Files after;
    };
    const Case cases[] = {
        {{{"a.rtf", "r"}, {"a.txt", "t"}}, "a", "b", false, "", {{"b.rtf", "r"}, {"a.txt", "t"}}},
        {{{"a.html", "h"}}, "a", "Новое", false, "", {{"Новое.html", "h"}}},
        // A file of the new name is never replaced.
        {{{"a.txt", "t"}, {"b.txt", "u"}}, "a", "b", true, "The file \"%1a.txt\" keeps its name: \"%1b.txt\" cannot be used",
         {{"a.txt", "t"}, {"b.txt", "u"}}},
        {{{"a.rtf", "r"}}, "a", "x/y", true, "The file \"%1a.rtf\" keeps its name: \"x/y.rtf\" cannot be used", {{"a.rtf", "r"}}},
        {{{"a.rtf", "r"}}, "a", "b % about", false, "", {{"a.rtf", "r"}}},
        {{}, "a", "b", false, "", {}},
        {{}, "", "b", false, "", {}},
        // The file keeps its extension as stored; names are compared without regard to case.
        {{{"Note.RTF", "r"}}, "note", "Заметка", false, "", {{"Заметка.RTF", "r"}}},
        {{{"note.rtf", "r"}}, "note", "NOTE", false, "", {{"NOTE.rtf", "r"}}},
        {{{"a.rtf", "r"}}, "a", "a", false, "", {{"a.rtf", "r"}}},
        // A file that cannot be moved is named, and the rename refused.
        {{{"a.rtf", "r"}}, "a", QString(300, 'x'), true,
         "The file \"%1a.rtf\" keeps its name: \"%1" + QString(300, 'x') + ".rtf\" cannot be used", {{"a.rtf", "r"}}},
        {{{"a.rtf", "r"}}, "a", "b\x01", true, "The file \"%1a.rtf\" keeps its name: \"b\x01.rtf\" cannot be used",
         {{"a.rtf", "r"}}},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.before);
        const NodeRename result = renameNodeFile(folder.path(), c.from, c.to);
        EXPECT_EQ(result.refused, c.refused) << c.to.toStdString();
        EXPECT_EQ(result.message, QString(c.message).replace("%1", folder.path())) << c.to.toStdString();
        EXPECT_EQ(folder.snapshot(), c.after) << c.to.toStdString();
    }
}

// Two nodes of one name (a project made on Windows): the file goes with the last of them.
TEST(TreeCommands, deleteErasesAFileNoOtherNodeStillNames) {
    struct Case {
        Files files;
        QString name;
        QStringList remaining;
        QString erased;
    };
    const Case cases[] = {
        {{{"a.txt", ""}, {"a.rtf", ""}, {"a.htm", ""}, {"a.html", ""}}, "a", {"b"}, "a.html"},
        {{{"a.txt", ""}, {"a.rtf", ""}}, "a", {"b"}, "a.rtf"},
        {{{"A.TXT", ""}}, "a", {}, "A.TXT"},
        {{{"a.rtf", ""}}, "a", {"b", "a"}, ""},
        {{{QStringLiteral("Декабрь.rtf"), ""}}, QStringLiteral("декабрь"), {QStringLiteral("ДЕКАБРЬ")}, ""},
        {{{"a.rtf", ""}}, "a", {"a % about a", "ab"}, "a.rtf"},
        {{{"a.shtm", ""}}, "a", {}, ""},
        {{}, "a", {}, ""},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.files);
        EXPECT_EQ(fileToErase(folder.path(), c.name, c.remaining), c.erased.isEmpty() ? QString() : folder.file(c.erased))
            << c.name.toStdString() << " beside " << c.remaining.join(",").toStdString();
    }
}

// A refused layer rename moves nothing, so the layer's tree stays with its own file.
TEST(TreeCommands, layerRenameMovesTreeAndIconFilesOrIsRefusedWhole) {
    struct Case {
        Files before;
        QString from, to;
        bool refused;
        QStringList messages;
        Files after;
    };
    const Case cases[] = {
        {{{"Menue", "t"}, {"Menue_ind", "0"}}, "Menue", "Слой", false, {}, {{"Слой", "t"}, {"Слой_ind", "0"}}},
        {{{"menue", "t"}}, "Menue", "Two", false, {}, {{"Two", "t"}}},
        {{}, "Menue", "Two", false, {}, {}},
        {{{"Menue", "t"}}, "Menue", "Menue", false, {}, {{"Menue", "t"}}},
        {{{"Menue", "t"}, {"Menue_ind", "0"}, {"Two", "x"}}, "Menue", "Two", true,
         {"The file \"%1Two\" already exists; the layer keeps its name"},
         {{"Menue", "t"}, {"Menue_ind", "0"}, {"Two", "x"}}},
        {{{"Menue", "t"}, {"Menue_ind", "0"}, {"two_IND", "x"}}, "Menue", "Two", true,
         {"The file \"%1two_IND\" already exists; the layer keeps its name"},
         {{"Menue", "t"}, {"Menue_ind", "0"}, {"two_IND", "x"}}},
        {{{"Menue", "t"}}, "Menue", "../Two", true, {"\"../Two\" cannot name the layer's file; the layer keeps its name"},
         {{"Menue", "t"}}},
        {{{"Menue", "t"}}, "Menue", "", true, {"\"\" cannot name the layer's file; the layer keeps its name"}, {{"Menue", "t"}}},
        {{{"Menue", "t"}}, "Menue", QString(300, 'L'), true,
         {"The file \"%1Menue\" keeps its name: \"%1" + QString(300, 'L') + "\" cannot be used"}, {{"Menue", "t"}}},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.before);
        QStringList expected;
        for (const QString& message : c.messages) expected.append(QString(message).replace("%1", folder.path()));
        const LayerRename result = renameLayerFiles(folder.path(), c.from, c.to);
        EXPECT_EQ(result.refused, c.refused) << c.to.toStdString();
        EXPECT_EQ(result.messages, expected) << c.to.toStdString();
        EXPECT_EQ(folder.snapshot(), c.after) << c.to.toStdString();
    }
}

TEST(TreeCommands, projectListKeepsWindows1251BytesAndFallsBackToUtf8Whole) {
    struct Case {
        QStringList folders;
        QByteArray bytes;
    };
    const Case cases[] = {
        {{"Project1/", "Help/"}, "Project1/\r\nHelp/\r\n"},
        {{"/home/u/Проекты/"}, "/home/u/\xCF\xF0\xEE\xE5\xEA\xF2\xFB/\r\n"},
        // "é" is not in windows-1251: the whole list goes in UTF-8, the Cyrillic line too.
        {{"/home/u/café/", "/home/u/Дом/"}, "/home/u/caf\xC3\xA9/\r\n/home/u/\xD0\x94\xD0\xBE\xD0\xBC/\r\n"},
        // windows-1251 bytes that would read as other UTF-8 text are written in UTF-8.
        {{"/Рё/"}, "/\xD0\xA0\xD1\x91/\r\n"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatProjectList(c.folders), c.bytes) << c.folders.join('|').toStdString();
        EXPECT_EQ(parseProjectList(c.bytes), c.folders) << c.folders.join('|').toStdString();
    }
    EXPECT_EQ(parseProjectList("a/\rb/\nc/"), QStringList({"a/", "b/", "c/"}));
    EXPECT_EQ(parseProjectList("\xC4\xEE\xEC/\n"), QStringList{"Дом/"});
}

TEST(TreeCommands, iconLinesReadBackAsWritten) {
    const QList<int> images = {0, 14, 19, 3};
    EXPECT_EQ(formatIconLines(images), (QStringList{"0", "14", "19", "3"}));
    EXPECT_EQ(parseIconLines(formatIconLines(images)), images);
    EXPECT_EQ(parseIconLines({" 7 ", "x", ""}), (QList<int>{7, 0, 0}));
}

TEST(TreeCommands, aNameIsTakenByAFileOfAnyNodeExtensionWhateverItsCase) {
    struct Case {
        Files files;
        QString node;
        QString taken;
    };
    const Case cases[] = {
        {{{"December.rtf", ""}}, "December", "December.rtf"},
        {{{"december.TXT", ""}}, "DECEMBER", "december.TXT"},
        {{{"Декабрь.Htm", ""}}, "декабрь", "Декабрь.Htm"},
        {{{"d.html", ""}}, "d", "d.html"},
        {{{"d.SHTM", ""}}, "d", "d.SHTM"},
        {{{"d.doc", ""}, {"dd.rtf", ""}}, "d", ""},
        {{{"d.rtf", ""}}, "../d", ""},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.files);
        EXPECT_EQ(anyNodeFile(folder.path(), c.node), c.taken.isEmpty() ? QString() : folder.file(c.taken))
            << c.node.toStdString();
    }
}
