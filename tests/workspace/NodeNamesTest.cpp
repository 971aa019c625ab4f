#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "workspace/NodeFiles.h"
#include "workspace/TreeCommands.h"
#include "workspace/TreeTools.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace workspace;

namespace {

using Files = QMap<QString, QByteArray>;

QString latin(int bytes) { return QString(bytes, QLatin1Char('a')); }
// Cyrillic letters take two bytes each on disk.
QString cyrillic(int bytes) { return QString(bytes / 2, QChar(u'ж')); }

// Whether the file system takes a file of this name in the folder, made and removed again.
bool diskTakes(const QString& folder, const QString& name) {
    const QByteArray path = QFile::encodeName(folder + name);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(path.constData());
    return true;
}

}  // namespace

TEST(NodeNames, theRuleMeasuresTheNameInBytesAgainstTheLimitLessTheReserve) {
    EXPECT_EQ(kNodeFileNameReserve, 29);
    for (const QString& extension : kNodeFileExtensions) EXPECT_LE(extension.toUtf8().size(), kLongestNodeExtension);
    EXPECT_EQ(longestNodeName(255), 226);
    EXPECT_EQ(longestNodeName(143), 114);
    EXPECT_EQ(longestNodeName(10), 0);
    struct Case {
        QString name;
        int limit;
        NameFault fault;
    };
    const Case cases[] = {
        {latin(226), 255, NameFault::None},
        {latin(227), 255, NameFault::TooLong},
        {latin(245), 255, NameFault::TooLong},
        {cyrillic(226), 255, NameFault::None},
        {cyrillic(228), 255, NameFault::TooLong},
        {cyrillic(114), 143, NameFault::None},
        {cyrillic(116), 143, NameFault::TooLong},
        {latin(100) + cyrillic(126), 255, NameFault::None},
        {latin(101) + cyrillic(126), 255, NameFault::TooLong},
        // A description node names its files with its whole text.
        {latin(224) + "%x", 255, NameFault::None},
        {latin(225) + "%x", 255, NameFault::TooLong},
        {latin(250) + "%x", 255, NameFault::TooLong},
        {cyrillic(220) + " % x", 255, NameFault::None},
        {cyrillic(224) + " % x", 255, NameFault::TooLong},
        // A description that is a path names no file: nothing to fit.
        {latin(250) + " % /home/u/" + latin(250), 255, NameFault::None},
        {"", 255, NameFault::Empty},
        {"café", 255, NameFault::OutsideCp1251},
        {"Line1\nNote", 255, NameFault::ControlCharacter},
        {"\tDeep", 255, NameFault::ControlCharacter},
        {" Note", 255, NameFault::OuterBlank},
        {"Note ", 255, NameFault::OuterBlank},
        {"a/b", 255, NameFault::NoFile},
        {"a\\b % c", 255, NameFault::NoFile},
        {"..", 255, NameFault::NoFile},
        {"Заметка № 1 % о «важном»", 255, NameFault::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeNameFault(c.name, c.limit), c.fault) << c.name.toStdString() << " under " << c.limit;
}

TEST(NodeNames, aNameTooLongIsRefusedWithTheLimitNamed) {
    TestFolder folder;
    const int limit = fileNameLimit(folder.path());
    EXPECT_EQ(limit, static_cast<int>(::pathconf(QFile::encodeName(folder.path()).constData(), _PC_NAME_MAX)));
    EXPECT_EQ(fileNameLimit(folder.file("no such folder/")), 255) << "a limit that cannot be told is the usual one";
    const QString expected = QStringLiteral(
        "The name is too long: this folder's file system takes file names of at most %1 bytes, and a node's files need 29 "
        "of them beyond its name for the extension and the temporary file a save writes, so a node name may take at most "
        "%2 bytes (a Latin letter takes one, a Cyrillic letter two). Please enter a shorter name.")
                                 .arg(limit)
                                 .arg(limit - 29);
    EXPECT_EQ(nodeNameRefusal(folder.path(), latin(limit - 28), "Old"), expected);
    EXPECT_EQ(nodeNameRefusal(folder.path(), latin(limit - 27) + "%x", ""), expected);
    EXPECT_EQ(nodeNameRefusal(folder.path(), latin(limit - 29), "Old"), QString());
}

// Every way a name comes into the tree holds to one rule, measured on the project folder's
// file system: the names it takes can have their notes saved and read back, with room for
// a save's temporary file beside them; the names it refuses change no file.
TEST(NodeNames, everyWayANameComesInTakesWhatTheRuleTakes) {
    TestFolder probe;
    const int longest = longestNodeName(fileNameLimit(probe.path()));
    struct Case {
        QString name;
        bool taken;
    };
    const Case cases[] = {
        {latin(longest), true},
        {latin(longest + 1), false},
        {latin(245), false},
        {cyrillic(longest), true},
        {cyrillic(longest + 2), false},
        {latin(longest - 2) + "%x", true},
        {latin(longest - 1) + "%x", false},
        {latin(250) + "%x", false},
        {cyrillic(longest - 4) + " % x", true},
        {cyrillic(longest - 2) + " % x", false},
        {"Обычная заметка", true},
    };
    const QByteArray note = textfiles::encodeCp1251(QStringLiteral("{\\rtf1 заметка}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bytes: %2").arg(c.name.toUtf8().size()).arg(c.name.left(12)).toStdString());
        const bool named = textfiles::isPlainFileName(c.name);
        TestFolder folder;
        folder.write("Old.rtf", "old");
        const Files before = folder.snapshot();

        // Add and rename (from a node without a file), typed in the rename panel.
        EXPECT_EQ(nodeNameRefusal(folder.path(), c.name, "").isEmpty(), c.taken) << "add";
        EXPECT_EQ(nodeNameRefusal(folder.path(), c.name, "New node").isEmpty(), c.taken) << "rename";
        // Rename of a node that has a file: its file follows the name, or nothing changes.
        if (!c.name.contains('%')) {
            const bool refused = !nodeNameRefusal(folder.path(), c.name, "Old").isEmpty();
            EXPECT_EQ(refused, !c.taken) << "rename with a file";
            if (!refused) {
                EXPECT_FALSE(renameNodeFile(folder.path(), "Old", c.name, {}).refused);
                EXPECT_EQ(folder.read(c.name + ".rtf"), QByteArray("old"));
                ASSERT_TRUE(textfiles::renameNoReplace(folder.file(c.name + ".rtf"), folder.file("Old.rtf")) ==
                            textfiles::RenameResult::Renamed);
            }
            EXPECT_EQ(folder.snapshot(), before);
        }

        // The rebuild, over a file of the name where the disk takes one.
        if (diskTakes(folder.path(), c.name + ".rtf")) {
            folder.write(c.name + ".rtf", "from elsewhere");
            const RebuildAdditions additions =
                rebuildAdditions({"Menue"}, rebuildCandidates(folder.path()), fileNameLimit(folder.path()));
            EXPECT_EQ(additions.names.contains(c.name), c.taken) << "rebuild";
            EXPECT_EQ(additions.skipped.size(), c.taken ? 0 : 1) << "rebuild";
            textfiles::removeFile(folder.file(c.name + ".rtf"));
        }

        // The reorganizer, moving a node with a child of the name into another project.
        TestFolder target;
        target.write("Menue", "Menue\r\n");
        const Files targetBefore = target.snapshot();
        const std::vector<MovingNode> subtree = {{0, "Old", 0}, {1, c.name, 0}};
        const NodeMove move = moveNodeToProject(folder.path(), subtree, target.path(), {{0, "Menue"}}, 0, {});
        EXPECT_EQ(move.moved, c.taken) << "reorganizer: " << move.message.toStdString();
        if (move.moved) {
            EXPECT_EQ(target.read("Old.rtf"), QByteArray("old"));
            ASSERT_TRUE(textfiles::renameNoReplace(target.file("Old.rtf"), folder.file("Old.rtf")) == textfiles::RenameResult::Renamed);
        } else {
            EXPECT_EQ(target.snapshot(), targetBefore);
        }
        EXPECT_EQ(folder.snapshot(), before);

        if (!c.taken || !named) continue;
        // Each note of a name taken is saved and read back, under every node extension, and a
        // temporary file as long as a save may make fits beside it.
        for (const QString& extension : kNodeFileExtensions) {
            const QString file = nodeFile(folder.path(), c.name, extension);
            QString error;
            EXPECT_TRUE(textfiles::writeFileAtomically(file, note, &error)) << extension.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(textfiles::readWholeFile(file), note) << extension.toStdString();
            EXPECT_TRUE(diskTakes(folder.path(), c.name + extension + QString(kTemporaryNameGrowth, 'T')))
                << extension.toStdString();
        }
    }
}

// "Add node from file structure" makes a description node named after the file and its path:
// it names no file of the project, so its length is the path's affair, but the name itself
// still holds to the rule.
TEST(NodeNames, aNodeFromTheFileStructureNamesNoFileOfTheProject) {
    TestFolder folder;
    struct Case {
        QString path;
        QString text;
        bool taken;
    };
    const Case cases[] = {
        {"/home/u/docs/plan.odt", "plan.odt % /home/u/docs/plan.odt", true},
        {"/home/u/" + latin(245) + ".pdf", latin(245) + ".pdf % /home/u/" + latin(245) + ".pdf", true},
        {"/home/u/ lead.pdf", " lead.pdf % /home/u/ lead.pdf", false},
        {"/home/u/café.pdf", "café.pdf % /home/u/café.pdf", false},
        {"/home/u/a\nb.pdf", "a\nb.pdf % /home/u/a\nb.pdf", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileStructureNodeText(c.path), c.text);
        EXPECT_EQ(nodeNameRefusal(folder.path(), c.text, "").isEmpty(), c.taken) << c.path.toStdString();
        EXPECT_TRUE(nodeFile(folder.path(), c.text, ".rtf").isEmpty());
    }
}

// A copy never replaces a file, and one that cannot be made leaves nothing behind.
TEST(NodeNames, aCopyOfANodeFileNeverReplacesOne) {
    TestFolder folder;
    folder.write("a.rtf", "a");
    folder.write("b.rtf", "b");
    EXPECT_EQ(textfiles::copyFileNoReplace(folder.file("a.rtf"), folder.file("b.rtf")), textfiles::RenameResult::TargetExists);
    EXPECT_EQ(textfiles::copyFileNoReplace(folder.file("a.rtf"), folder.file("c.rtf")), textfiles::RenameResult::Renamed);
    QString reason;
    EXPECT_EQ(textfiles::copyFileNoReplace(folder.file("none.rtf"), folder.file("d.rtf"), &reason), textfiles::RenameResult::Failed);
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(folder.snapshot(), (Files{{"a.rtf", "a"}, {"b.rtf", "b"}, {"c.rtf", "a"}}));
}
