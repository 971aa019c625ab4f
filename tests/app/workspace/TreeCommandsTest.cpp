/*
 * Table-driven tests of the tree command helpers, with each case run on a fresh test folder filled
 * by folderWith. They cover cutting the first tree level, finding the files a rebuild adds,
 * choosing the file that shows a node, renaming a node's file or a layer's files, and writing and
 * reading icon lines. Where files change, a case compares the whole folder afterwards as well as
 * the returned value.
 */
#include "app/workspace/ProjectFolder.h"
#include "app/workspace/TreeCommands.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Files = QMap<QString, QByteArray>;

// Writes each entry into a new test folder, with the key as the file name and the value as the
// content.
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
    // Example: "\tA\r\n\tB\r\n" loses both tabs, so A and B become top-level lines. In the first
    // case the top line loses its first letter the same way.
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
    // A tree line "b % about b" does not stand for b, so b is still added. In the fitted case, x☃y
    // and x✓y both match the tree's x?y, while xЖy keeps its letter and is added.
    const Case cases[] = {
        {{"Menue", "a"}, {"a", "b", "c"}, {"b", "c"}},
        {{"Menue"}, {"b", "b", "a"}, {"b", "a"}},
        {{"Menue", "b % about b"}, {"b"}, {"b"}},
        // Names the tree cannot hold are fitted before they are compared.
        {{"Menue", "x?y"}, {"x☃y", "x✓y", "xЖy"}, {"xЖy"}},
        {{"Menue"}, {}, {}},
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
    // Page files (.htm, .html) win over text files (.rtf, .txt). Within a kind the later extension
    // of the pair wins: .html over .htm and .txt over .rtf. A node name that leaves the folder
    // finds nothing.
    const Case cases[] = {
        {{{"n.htm", ""}, {"n.html", ""}, {"n.rtf", ""}}, "n", NodeView::Kind::Page, "n.html"},
        {{{"n.htm", ""}, {"n.txt", ""}}, "n", NodeView::Kind::Page, "n.htm"},
        {{{"n.rtf", ""}, {"n.txt", ""}}, "n", NodeView::Kind::Text, "n.txt"},
        {{{"n.rtf", ""}}, "n", NodeView::Kind::Text, "n.rtf"},
        {{{"m.rtf", ""}}, "n", NodeView::Kind::None, ""},
        {{{"n.rtf", ""}}, "../n", NodeView::Kind::None, ""},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.files);
        const NodeView view = nodeViewFor(folder.path(), c.node);
        EXPECT_EQ(view.kind, c.kind) << c.files.keys().join('|').toStdString();
        // An empty expected name stands for no file, which is an empty path and not the folder
        // itself.
        EXPECT_EQ(view.file, c.file.isEmpty() ? QString() : folder.file(c.file));
    }
}

TEST(TreeCommands, nodeRenameMovesTheFirstFileOrSaysWhy) {
    struct Case {
        Files before;
        QString from, to;
        bool nameTaken;
        QString message;  // "%1" stands for the folder
        Files after;
    };
    // With both a.rtf and a.txt, only a.rtf moves. A b.htm makes the name taken and nothing moves.
    // A name with a slash is refused with a message, a name with % text is silently left alone,
    // and having no file at all is no error.
    const Case cases[] = {
        {{{"a.rtf", "r"}, {"a.txt", "t"}}, "a", "b", false, "", {{"b.rtf", "r"}, {"a.txt", "t"}}},
        {{{"a.html", "h"}}, "a", "Новое", false, "", {{"Новое.html", "h"}}},
        {{{"a.rtf", "r"}, {"b.htm", "p"}}, "a", "b", true, "Please enter another name. this name already exists",
         {{"a.rtf", "r"}, {"b.htm", "p"}}},
        // A ".txt" of the new name is no obstacle to the check, but the file keeps it.
        {{{"a.txt", "t"}, {"b.txt", "u"}}, "a", "b", false, "The file \"%1a.txt\" keeps its name: \"%1b.txt\" cannot be used",
         {{"a.txt", "t"}, {"b.txt", "u"}}},
        {{{"a.rtf", "r"}}, "a", "x/y", false, "The file \"%1a.rtf\" keeps its name: \"x/y.rtf\" cannot be used", {{"a.rtf", "r"}}},
        {{{"a.rtf", "r"}}, "a", "b % about", false, "", {{"a.rtf", "r"}}},
        {{}, "a", "b", false, "", {}},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.before);
        const NodeRename result = renameNodeFile(folder.path(), c.from, c.to);
        EXPECT_EQ(result.nameTaken, c.nameTaken) << c.to.toStdString();
        // Replacing %1 with the folder path gives the expected text the same folder prefix as the
        // real message.
        EXPECT_EQ(result.message, QString(c.message).replace("%1", folder.path())) << c.to.toStdString();
        EXPECT_EQ(folder.snapshot(), c.after) << c.to.toStdString();
    }
}

TEST(TreeCommands, layerRenameMovesTreeAndIconFilesButNeverOverwrites) {
    struct Case {
        Files before;
        QString from, to;
        QStringList messages;
        Files after;
    };
    // The tree file is found as menue whatever its case. When a file of the target name exists,
    // the tree file stays and a message says so, yet Menue_ind still moves to Two_ind. Names that
    // leave the folder, and a rename to the same name, change nothing and report nothing.
    const Case cases[] = {
        {{{"Menue", "t"}, {"Menue_ind", "0"}}, "Menue", "Слой", {}, {{"Слой", "t"}, {"Слой_ind", "0"}}},
        {{{"menue", "t"}}, "Menue", "Two", {}, {{"Two", "t"}}},
        {{{"Menue", "t"}, {"Menue_ind", "0"}, {"Two", "x"}}, "Menue", "Two",
         {"The file \"%1Two\" already exists; the layer's files keep their names"},
         {{"Menue", "t"}, {"Two_ind", "0"}, {"Two", "x"}}},
        {{{"Menue", "t"}}, "Menue", "../Two", {}, {{"Menue", "t"}}},
        {{{"Menue", "t"}}, "Menue", "Menue", {}, {{"Menue", "t"}}},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.before);
        QStringList expected;
        for (const QString& message : c.messages) expected.append(QString(message).replace("%1", folder.path()));
        EXPECT_EQ(renameLayerFiles(folder.path(), c.from, c.to), expected) << c.to.toStdString();
        EXPECT_EQ(folder.snapshot(), c.after) << c.to.toStdString();
    }
}

TEST(TreeCommands, iconLinesReadBackAsWritten) {
    const QList<int> images = {0, 14, 19, 3};
    // formatIconLines and parseIconLines invert each other, and lines that cannot be parsed, or
    // are empty, read back as 0.
    EXPECT_EQ(formatIconLines(images), (QStringList{"0", "14", "19", "3"}));
    EXPECT_EQ(parseIconLines(formatIconLines(images)), images);
    EXPECT_EQ(parseIconLines({" 7 ", "x", ""}), (QList<int>{7, 0, 0}));
}
