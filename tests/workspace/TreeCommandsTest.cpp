/*
 * Checks the tree-editing helpers of the workspace: cutting a tree level, adding nodes on a
 * rebuild, choosing a node's file, refusing node names, renaming node and layer files, choosing a
 * file to erase, and writing and reading the project list and icon lines. Most tests are tables;
 * each case builds a fresh TestFolder from a map of names to contents, calls one function and
 * compares its result and, for renames, a snapshot of the whole folder, so a refused operation
 * must leave the disk as it was. Two tests need real failures, an immutable file and a small
 * tmpfs, and are skipped where the system cannot give them.
 */
#include "support/TestFolders.h"
#include "textfiles/Files.h"
#include "workspace/NodeFiles.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeCommands.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>

using namespace workspace;

namespace {

using Files = QMap<QString, QByteArray>;

// A tmpfs of the given size mounted on a temporary folder for the test (we run as root).
class SmallDisk {
public:
    // Mounts an empty tmpfs of the given size over the TestFolder's path, so file() and snapshot()
    // then see the small disk. If the temporary folder could not be made nothing is tried, and
    // mounted() stays false with an empty why().
    explicit SmallDisk(int bytes) {
        if (!folder_.isValid()) return;
        const QByteArray options = "size=" + QByteArray::number(bytes);
        // mount returns 0 on success; errno is read on the next line, before another call can
        // change it.
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_) why_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        // MNT_DETACH detaches even while the mount is still in use. The body runs before folder_
        // is destroyed, so the tmpfs is gone before the folder beneath it is removed.
        if (mounted_) ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return folder_.path(); }
    QString file(const QString& name) const { return folder_.file(name); }
    Files snapshot() const { return folder_.snapshot(); }

private:
    TestFolder folder_;
    bool mounted_ = false;
    QString why_;
};

// Writes each map entry as a file named by its key and hands the folder to the caller, whose scope
// keeps it alive.
TestFolder folderWith(const Files& files) {
    TestFolder folder;
    for (auto it = files.begin(); it != files.end(); ++it) folder.write(it.key(), it.value());
    return folder;
}

}  // namespace

// cutFirstLevel works on bytes: the fourth case loses one byte from each line. In the first case
// "Menue" becomes "enue", "\tA" becomes "A" and "\t\tB" keeps one TAB; input of fewer than two
// lines gives nullopt.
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

// rebuildAdditions gives a node to each file whose base name no node line has yet, once per name
// in any case, in the candidates' order, and names the files the node-name rule refuses. The
// description node "b % about b" does not claim "b", so b.rtf still gets a node; "Trailing " is
// already a node, so its file is no news while "Other .rtf" is named.
TEST(TreeCommands, rebuildAddsEachNewFileOnceInListingOrder) {
    struct Case {
        QStringList texts;
        QStringList files;
        QStringList added;
        QStringList skipped = {};
    };
    // 226 is 255 less 29, as the message states: 226 x's pass and one character more is refused.
    const QString longest(226, 'x');
    const Case cases[] = {
        {{"Menue", "a"}, {"a.rtf", "b.rtf", "c.html"}, {"b", "c"}},
        {{"Menue"}, {"b.rtf", "b.htm", "a.rtf"}, {"b", "a"}},
        {{"Menue", "b % about b"}, {"b.rtf"}, {"b"}},
        {{"Menue"}, {}, {}},
        // File names are compared without regard to case, Cyrillic letters too.
        {{"Menue", "Note"}, {"NOTE.RTF", "note.rtf"}, {}},
        {{"Menue", "Первая заметка"}, {"ПЕРВАЯ ЗАМЕТКА.rtf"}, {}},
        {{"Menue"}, {"b.rtf", "B.rtf", "ёлка.htm", "Ёлка.rtf"}, {"b", "ёлка"}},
        // Names the rule refuses get no node and are named; a name with its node is no news.
        {{"Menue", "x?y"}, {"x☃y.rtf", "x✓y.htm", "xЖy.rtf"}, {"xЖy"},
         {"\"x☃y.rtf\": its name holds \"☃\", a character a node name cannot store",
          "\"x✓y.htm\": its name holds \"✓\", a character a node name cannot store"}},
        {{"Menue"}, {"Line1\nNote.rtf", " Note.rtf", "\tDeep.rtf", "café.rtf", "Note.rtf"}, {"Note"},
         {"\"Line1<line break>Note.rtf\": its name holds a line break, a TAB or another control character",
          "\" Note.rtf\": its name begins or ends with a blank",
          "\"<TAB>Deep.rtf\": its name holds a line break, a TAB or another control character",
          "\"café.rtf\": its name holds \"é\", a character a node name cannot store"}},
        {{"Menue", "Trailing "}, {"Trailing .rtf", "Other .rtf"}, {},
         {"\"Other .rtf\": its name begins or ends with a blank"}},
        {{"Menue"}, {longest + ".rtf", longest + "x.rtf", "a\\b.rtf"}, {longest},
         {"\"" + longest + "x.rtf\": its name is longer than the 226 bytes a node name may take on its disk (file names of at most 255 "
          "bytes, less 29 for the extension and a save's temporary file)",
          "\"a\\b.rtf\": its name cannot name a node's file"}},
    };
    for (const Case& c : cases) {
        std::vector<RebuildCandidate> candidates;
        // The base name is everything before the last dot, so "Line1\nNote.rtf" is checked as
        // "Line1\nNote".
        for (const QString& file : c.files) candidates.push_back({file, file.left(file.lastIndexOf('.'))});
        const RebuildAdditions additions = rebuildAdditions(c.texts, candidates, 255);
        EXPECT_EQ(additions.names, c.added) << c.files.join('|').toStdString();
        EXPECT_EQ(additions.skipped, c.skipped) << c.files.join('|').toStdString();
    }
}

TEST(TreeCommands, skippedFilesAreNamedInOneMessage) {
    // No skipped files give a null string rather than a heading alone; otherwise the heading is
    // followed by each reason on its own line, in the given order.
    EXPECT_EQ(skippedFilesMessage({}), QString());
    EXPECT_EQ(skippedFilesMessage({"\"a.rtf\": why", "\"b.rtf\": why not"}),
              QStringLiteral("These files got no node in the tree, since their names cannot be node names; rename them to give "
                             "them nodes:\n\"a.rtf\": why\n\"b.rtf\": why not"));
    // CR and LF each become a line-break marker, so CRLF shows two; TAB shows as <TAB>, other
    // control characters as U+ with four upper-case hex digits, and letters outside ASCII stay as
    // they are.
    const std::pair<QString, QString> visible[] = {
        {"Line1\nNote.rtf", "Line1<line break>Note.rtf"}, {"a\r\nb", "a<line break><line break>b"}, {"\tDeep", "<TAB>Deep"},
        {QString("x") + QChar(0x1B) + "y", "x<U+001B>y"}, {"café ж", "café ж"}, {"", ""},
    };
    for (const auto& [name, shown] : visible) EXPECT_EQ(visibleFileName(name), shown) << name.toStdString();
}

// A page (.htm or .html) wins over a text (.rtf or .txt), and within a kind .html beats .htm and
// .txt beats .rtf, in any case of name or extension. Of two files differing only in case, the one
// spelled exactly like the node is chosen; a name with "../" or a control character finds none.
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
        // An empty expected name means the view's file must be a null string, not the folder path.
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
    // Cyrillic, "№" and guillemets pass while "é" and an emoji do not; ".doc" and the longer
    // "dd.rtf" do not take "d". A "%" is refused when the node being renamed has a node file and
    // no "%" in its own name; a new node (empty own), one without a file, or one whose name
    // already holds "%" may take it.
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
        {{{"a.rtf", ""}}, "a % about a", "a",
         "\"%\" marks a description node, which keeps no file of its own: \"a\" has the file \"%1a.rtf\", so its name "
         "cannot take a \"%\". Please enter the name without it."},
        {{{"plan.odt", ""}}, "plan.odt % /home/u/plan.odt", "", ""},
        {{}, "Line1\nNote", "a", "A node name cannot hold a line break, a TAB or another control character; please enter the name without it."},
        {{}, " Note % lead", "", "A node name cannot begin or end with a blank; please enter the name without it."},
        // A "%" added to a node that has a file would hide its note; description nodes go on as before.
        {{{"Budget.rtf", ""}}, "Budget 100%", "Budget",
         "\"%\" marks a description node, which keeps no file of its own: \"Budget\" has the file \"%1Budget.rtf\", so its "
         "name cannot take a \"%\". Please enter the name without it."},
        {{{"budget.HTML", ""}}, "Budget % 2026", "BUDGET",
         "\"%\" marks a description node, which keeps no file of its own: \"BUDGET\" has the file \"%1budget.HTML\", so its "
         "name cannot take a \"%\". Please enter the name without it."},
        {{}, "Budget 100%", "Budget", ""},
        {{{"Budget 100%.rtf", ""}}, "Budget 200%", "Budget 100%", ""},
        {{}, "Budget 100%", "", ""},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.files);
        // The %1 in a refusal stands for the folder path, since the node's file is named by its
        // full path.
        EXPECT_EQ(nodeNameRefusal(folder.path(), c.name, c.own), QString(c.refusal).replace("%1", folder.path()))
            << c.name.toStdString();
    }
}

// renameNodeFile moves every file whose base name matches the old name in any case, keeping each
// stored extension spelling, and leaves a longer name such as "ab.rtf" alone. A clash, a name
// unusable as a file or a failing move refuses the whole rename and moves back what had gone. A
// description-node target, an empty old name or no files change nothing and are not refused. When
// another listed node still names the files, in any case, copies are made and the originals stay;
// a description node or the new name itself in the list does not hold them.
TEST(TreeCommands, nodeRenameMovesEveryFileOfTheNodeOrNone) {
    struct Case {
        Files before;
        QString from, to;
        bool refused;
        QString message;  // "%1" stands for the folder
        Files after;
        QStringList others = {};  // the tree's other nodes
    };
    const Case cases[] = {
        {{{"a.rtf", "r"}, {"a.txt", "t"}}, "a", "b", false, "", {{"b.rtf", "r"}, {"b.txt", "t"}}},
        {{{"Page.htm", "h"}, {"Page.rtf", "r"}}, "Page", "Site", false, "", {{"Site.htm", "h"}, {"Site.rtf", "r"}}},
        {{{"a.RTF", "r"}, {"A.txt", "t"}, {"a.Htm", "h"}, {"a.html", "l"}, {"A.SHTM", "s"}, {"ab.rtf", "other"}}, "a", "Новое",
         false, "",
         {{"Новое.RTF", "r"}, {"Новое.txt", "t"}, {"Новое.Htm", "h"}, {"Новое.html", "l"}, {"Новое.SHTM", "s"}, {"ab.rtf", "other"}}},
        // A file of the new name is never replaced, and the file moved before it goes back.
        {{{"a.rtf", "r"}, {"a.txt", "t"}, {"b.txt", "u"}}, "a", "b", true,
         "The file \"%1a.txt\" keeps its name: \"%1b.txt\" cannot be used", {{"a.rtf", "r"}, {"a.txt", "t"}, {"b.txt", "u"}}},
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
         "The file \"%1a.rtf\" keeps its name: \"%1" + QString(300, 'x') + ".rtf\" cannot be used (File name too long)",
         {{"a.rtf", "r"}}},
        {{{"a.rtf", "r"}}, "a", "b\x01", true, "The file \"%1a.rtf\" keeps its name: \"b\x01.rtf\" cannot be used",
         {{"a.rtf", "r"}}},
        // Another node still names the files: it keeps them, and the renamed node takes copies.
        {{{"Ideas.rtf", "r"}, {"ideas.TXT", "t"}}, "Ideas", "Work ideas", false, "",
         {{"Ideas.rtf", "r"}, {"ideas.TXT", "t"}, {"Work ideas.rtf", "r"}, {"Work ideas.TXT", "t"}}, {"Home", "IDEAS"}},
        {{{"Ideas.rtf", "r"}, {"Ideas.txt", "t"}, {"Mine.txt", "m"}}, "Ideas", "Mine", true,
         "The file \"%1Ideas.txt\" keeps its name: \"%1Mine.txt\" cannot be used",
         {{"Ideas.rtf", "r"}, {"Ideas.txt", "t"}, {"Mine.txt", "m"}}, {"Ideas"}},
        {{{"Ideas.rtf", "r"}}, "Ideas", "Ideas2", false, "", {{"Ideas2.rtf", "r"}}, {"Ideas2", "Ideas % about ideas"}},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.before);
        // Both result and folder are compared, so a refused rename must leave every file as it
        // was.
        const NodeRename result = renameNodeFile(folder.path(), c.from, c.to, c.others);
        EXPECT_EQ(result.refused, c.refused) << c.to.toStdString();
        // Messages give full paths for names usable as file names and the bare name otherwise,
        // with the system's error text in parentheses when a move itself fails.
        EXPECT_EQ(result.message, QString(c.message).replace("%1", folder.path())) << c.to.toStdString();
        EXPECT_EQ(folder.snapshot(), c.after) << c.to.toStdString();
    }
}

// A file that cannot be renamed, even by root (immutable), second in line: the first goes back.
TEST(TreeCommands, nodeRenameThatFailsHalfWayPutsTheMovedFileBack) {
    const TestFolder folder = folderWith({{"Both.rtf", "rich"}, {"Both.txt", "plain"}});
    {
        // Keeps Both.txt unchangeable for this block only; the block ends before the last rename,
        // which then succeeds.
        const ImmutableFile stuck(folder.file("Both.txt"));
        // held() is false where the file system cannot set the flag, and the test is skipped
        // rather than failed.
        if (!stuck.held()) GTEST_SKIP() << "the file system does not keep files immutable here";
        const NodeRename result = renameNodeFile(folder.path(), "Both", "Renamed", {});
        EXPECT_TRUE(result.refused);
        // Both.rtf, moved first, is back under its old name.
        EXPECT_EQ(folder.snapshot(), (Files{{"Both.rtf", "rich"}, {"Both.txt", "plain"}}));
    }
    EXPECT_FALSE(renameNodeFile(folder.path(), "Both", "Renamed", {}).refused);
    EXPECT_EQ(folder.snapshot(), (Files{{"Renamed.rtf", "rich"}, {"Renamed.txt", "plain"}}));
}

// The copies a renamed node takes of a shared note, on a disk that fills up with the second:
// the first copy goes again, and no part of either is left.
TEST(TreeCommands, nodeRenameWhoseCopiesFillTheDiskLeavesNothing) {
    // 256 KiB of tmpfs: the two files take about 160 KiB, a copy of the small one fits, and a
    // second 160 KiB copy cannot.
    const SmallDisk disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.why().toStdString();
    const QByteArray big(160 * 1024, 'p');
    const Files before = {{"Both.rtf", "rich"}, {"Both.txt", big}};
    // The files are written onto the mounted disk itself; ASSERT stops the test if even this setup
    // does not fit.
    for (auto it = before.begin(); it != before.end(); ++it) ASSERT_TRUE(textfiles::writeFileAtomically(disk.file(it.key()), it.value()));
    // Naming "Both" as another node forces copies instead of moves, and only copies need the
    // space.
    const NodeRename result = renameNodeFile(disk.path(), "Both", "Renamed", {"Both"});
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.message, QStringLiteral("The file \"%1Both.txt\" keeps its name: \"%1Renamed.txt\" cannot be used (No space left on device)").arg(disk.path()));
    // Equal to the start: the Renamed.rtf copy is gone again and no partial Renamed.txt remains.
    EXPECT_EQ(disk.snapshot(), before);
}

// Two nodes of one name (a project made on Windows): the file goes with the last of them.
TEST(TreeCommands, deleteErasesAFileNoOtherNodeStillNames) {
    // fileToErase picks one file of the node's name, in any case, when no remaining node names it
    // in any case: of four kinds ".html" is chosen, of ".txt" and ".rtf" the ".rtf". A description
    // node or "ab" does not keep the file, a lone ".shtm" gives none, and nothing to erase gives a
    // null string.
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
    // renameLayerFiles moves the tree file and its "_ind" file together, finding the old ones in
    // any case. A new name already taken by either file in any case, or unusable as a file name,
    // refuses the rename before anything moves; a move the system rejects comes back with its
    // error text.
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
         {"The file \"%1Menue\" keeps its name: \"%1" + QString(300, 'L') + "\" cannot be used (File name too long)"}, {{"Menue", "t"}}},
    };
    for (const Case& c : cases) {
        const TestFolder folder = folderWith(c.before);
        QStringList expected;
        // Each case has its own folder, so %1 is replaced per case.
        for (const QString& message : c.messages) expected.append(QString(message).replace("%1", folder.path()));
        const LayerRename result = renameLayerFiles(folder.path(), c.from, c.to);
        EXPECT_EQ(result.refused, c.refused) << c.to.toStdString();
        EXPECT_EQ(result.messages, expected) << c.to.toStdString();
        EXPECT_EQ(folder.snapshot(), c.after) << c.to.toStdString();
    }
}

// formatProjectList ends each folder with CRLF and writes windows-1251 when every folder fits it
// and its bytes would not read back as other UTF-8 text; otherwise the whole list goes in UTF-8.
// The loop also checks that parseProjectList reverses every case.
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
    // CR and LF each end a line, and a last line with no ending still counts.
    EXPECT_EQ(parseProjectList("a/\rb/\nc/"), QStringList({"a/", "b/", "c/"}));
    // Windows-1251 bytes with a lone LF ending read back as well.
    EXPECT_EQ(parseProjectList("\xC4\xEE\xEC/\n"), QStringList{"Дом/"});
}

TEST(TreeCommands, iconLinesReadBackAsWritten) {
    // Each number becomes one decimal line and reads back unchanged; text and empty lines parse to
    // 0, as in the project-folder test.
    const QList<int> images = {0, 14, 19, 3};
    EXPECT_EQ(formatIconLines(images), (QStringList{"0", "14", "19", "3"}));
    EXPECT_EQ(parseIconLines(formatIconLines(images)), images);
    EXPECT_EQ(parseIconLines({" 7 ", "x", ""}), (QList<int>{7, 0, 0}));
}

// anyNodeFile returns the full path of a file named by the node in any case with an extension of
// .rtf, .txt, .htm, .html or .shtm in any case; ".doc", a longer name such as "dd" or a name with
// "../" gives a null string.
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
