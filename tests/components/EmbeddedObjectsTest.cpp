// Embedded objects in the control: inserting files and links through the insert-object box,
// the verb menu, display as icon, the properties box, opening packages and links, copies that
// come back, closing the objects, and what outside programs read of what we write.

#include "ControlFixture.h"

#include "rtf/ObjectData.h"
#include "rtf/RtfReader.h"
#include "support/Fakes.h"
#include "support/TestFolders.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace richedit;

namespace {

// Hex SHA-256 of the bytes, compared with the same hash the outside reader prints and kept short
// in a failure message.
QString sha256(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()); }

// Builds the answer the insert-object box gives for its from-file page; the tests queue it in
// dialogs.insertObjects for the next ShowInsertObjectDialog.
InsertObjectChoice fromFile(const QString& file, bool link = false, bool asIcon = false) {
    InsertObjectChoice choice;
    choice.source = InsertObjectChoice::Source::FromFile;
    choice.file = file;
    choice.link = link;
    choice.asIcon = asIcon;
    return choice;
}

// An index with no object gives empty contents, so a check against it just fails instead of
// dereferencing null.
rtf::ObjectContents contentsAt(TLgRichEdit& control, int index) {
    const auto record = control.object(index);
    if (!record) return {};
    return rtf::objectContents(std::get<rtf::Object>(record->object->content));
}

// An RTF note holding packages of these names and bytes, with text around them.
std::string noteWithPackages(const std::vector<rtf::Package>& packages) {
    // "before " is seven characters, so the first object stands at position 7 and each later one
    // two places further on, after its space; a selection of {7, 8} picks the first object.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 before ";
    rtf::Picture icon;
    icon.format = rtf::PictureFormat::Png;
    for (const rtf::Package& package : packages) rtf += rtf::packageObject(package, icon, 480, 480).source + " ";
    return rtf + "after\\par}";
}

// An Equation.3 object in OLE1 form with a metafile result, built so that its whole group can be
// searched for verbatim in the saved bytes.
std::string opaqueGroup() {
    rtf::Ole1Object equation{rtf::Ole1Object::Kind::Embedded, "Equation.3", "", "", "native bytes", "", 1, std::nullopt};
    std::string group = "{\\object\\objemb{\\*\\objclass Equation.3}\\objw600\\objh300{\\*\\objdata ";
    rtf::appendObjectDataHex(group, rtf::writeOle1Object(equation));
    return group + "}{\\result{\\pict\\wmetafile8\\picw100\\pich50 0100}}}";
}

// Members are built in order and destroyed in reverse, so the fake dialogs and launcher exist
// before the control is made and stay until it is gone.
class EmbeddedObjects : public testing::Test {
protected:
    FakeDialogs dialogs;
    RecordingLauncher launcher;
    ControlFixture fixture;
    TestFolder folder;
    TLgRichEdit& control() { return *fixture.control; }
};

TEST_F(EmbeddedObjects, aFileWithACyrillicNameSurvivesSaveAndReloadWithItsBytes) {
    const QByteArray bytes("Отчёт за год\r\n\0\xff", 24);
    folder.write(QStringLiteral("Отчёт 2026.txt"), bytes);
    fixture.load("{\\rtf1 ab\\par}");
    // The caret stands between a and b; afterwards the object fills the selection {1, 2} and is
    // what is selected.
    control().SetSelection(1, 1, false);
    dialogs.insertObjects.push_back(fromFile(folder.file(QStringLiteral("Отчёт 2026.txt"))));
    ASSERT_TRUE(control().ShowInsertObjectDialog());
    EXPECT_EQ(control().GetSelection(), (CharRange{1, 2}));
    EXPECT_EQ(control().SelectionType(), stObject);
    EXPECT_TRUE(launcher.opened.isEmpty()) << "a file inserted is not opened";
    EXPECT_TRUE(control().Modified());

    // Reloading must give one package with the same name and bytes, and text in which the object
    // reads as U+FFFC and the paragraph end as \r. It must also save bytes identical to the first
    // save.
    const std::string saved = fixture.saved();
    ControlFixture reloaded;
    reloaded.load(saved);
    ASSERT_EQ(reloaded.control->objectCount(), 1);
    const rtf::ObjectContents contents = contentsAt(*reloaded.control, 0);
    ASSERT_EQ(contents.kind, rtf::ObjectKind::Package);
    EXPECT_EQ(QString::fromStdString(contents.package.fileName), QStringLiteral("Отчёт 2026.txt"));
    EXPECT_EQ(sha256(QByteArray::fromStdString(contents.package.data)), sha256(bytes));
    EXPECT_EQ(reloaded.control->GetTextRange(0, -1), QStringLiteral("a\uFFFCb\r"));
    EXPECT_EQ(reloaded.saved(), saved);

    // A reader written from the published layouts finds the same name and bytes.
    folder.write(QStringLiteral("note.rtf"), QByteArray::fromStdString(saved));
    // The script, run with python3 on the saved note, prints the package's file name, a tab and
    // the SHA-256 of its bytes, and its exit code must be 0.
    int code = -1;
    const QByteArray read = runShell(QStringLiteral("python3 '%1/tests/support/read_ole_package.py' '%2'").arg(LEDGROVE_SOURCE_DIR, folder.file("note.rtf")), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QString::fromUtf8(read).trimmed(), QStringLiteral("Отчёт 2026.txt\t") + sha256(bytes));
}

TEST_F(EmbeddedObjects, theMenuOfAnObjectFollowsTheControlsOwnMenuAndTheSelection) {
    fixture.load(noteWithPackages({{"a.txt", "a.txt", "", "A"}}) + "");
    QMenu own;
    own.addAction(QStringLiteral("Cut"));
    own.addAction(QStringLiteral("Copy"));
    // Renders a menu as captions: a separator as "-", a submenu as its caption followed by " > "
    // and its first action, and the default action marked. A null menu gives an empty list.
    const auto captions = [](QMenu* menu) {
        QStringList shown;
        if (!menu) return shown;
        for (QAction* action : menu->actions()) {
            QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
            if (action->menu()) caption += QStringLiteral(" > ") + action->menu()->actions().first()->text();
            if (menu->defaultAction() == action) caption += QStringLiteral(" (default)");
            shown.append(caption);
        }
        return shown;
    };
    const struct {
        const char* name;
        QMenu* ownMenu;
        CharRange selection;
        bool autoVerbMenu;
        QStringList shown;
    } cases[] = {
        {"object, no own menu", nullptr, {7, 8}, true, {"Package Properties", "Open (default)"}},
        {"object, own menu of two", &own, {7, 8}, true, {"Cut", "Copy", "-", "Package Properties", "Package > Open"}},
        {"text and object", &own, {6, 8}, true, {"Cut", "Copy"}},
        {"text and object, no own menu", nullptr, {6, 8}, true, {}},
        {"verb menu off", &own, {7, 8}, false, {"Cut", "Copy"}},
    };
    // A single selected object adds its properties and verbs after the control's own menu and a
    // separator, with the verbs in a submenu named by the class when there is an own menu. A
    // selection of text with the object, or the verb menu turned off, leaves the own menu alone,
    // or gives nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control().setPopupMenu(c.ownMenu);
        control().setAutoVerbMenu(c.autoVerbMenu);
        control().SetSelection(c.selection.min, c.selection.max, false);
        EXPECT_EQ(captions(control().GetPopupMenu()), c.shown);
    }
    // What the object added goes away with the next request.
    control().setPopupMenu(&own);
    control().setAutoVerbMenu(true);
    // The same own menu is reused, so asking again with only a caret must take away what the
    // object added before.
    control().SetSelection(0, 0, false);
    EXPECT_EQ(captions(control().GetPopupMenu()), (QStringList{"Cut", "Copy"}));
    // The submenu's verb is the default one too.
    control().SetSelection(7, 8, false);
    QMenu* menu = control().GetPopupMenu();
    QAction* submenu = menu->actions().last();
    ASSERT_TRUE(submenu->menu());
    // The submenu's default action carries OLEIVERB_PRIMARY in its data, as the top-level Open
    // does.
    EXPECT_EQ(submenu->menu()->defaultAction()->data().toInt(), OLEIVERB_PRIMARY);
}

TEST_F(EmbeddedObjects, anOpaqueObjectOffersItsPropertiesAloneAndIsWrittenBackAsRead) {
    const std::string rtf = "{\\rtf1\\ansi x" + opaqueGroup() + "y\\par}";
    fixture.load(rtf);
    control().SetSelection(1, 2, false);
    QMenu* menu = control().GetPopupMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Equation.3 Properties"));
    int aspect = DVASPECT_CONTENT;
    // Both changing the opaque object's aspect and running its primary verb fail, and its menu
    // holds only its properties.
    EXPECT_NE(control().OleSetDrawAspect(*control().object(REO_IOB_SELECTION), true, aspect), S_OK);
    EXPECT_NE(control().DoVerb(*control().object(REO_IOB_SELECTION), OLEIVERB_PRIMARY), S_OK);
    EXPECT_NE(fixture.saved().find(opaqueGroup()), std::string::npos);
}

TEST_F(EmbeddedObjects, aRightClickOnASelectedObjectShowsItsMenu) {
    fixture.load(noteWithPackages({{"a.txt", "a.txt", "", "A"}}));
    control().SetSelection(7, 8, false);
    QStringList shown;
    // A context menu runs its own event loop until it is closed, so this zero timer fires while
    // the menu is shown, records its captions and closes it, which lets sendEvent return.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : popup->actions()) shown.append(action->text());
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, control().positionFromChar(7), control().mapToGlobal(control().positionFromChar(7)));
    QApplication::sendEvent(control().viewport(), &event);
    EXPECT_EQ(shown, (QStringList{"Package Properties", "Open"}));
}

TEST_F(EmbeddedObjects, displayAsIconAndBackThroughThePropertiesBox) {
    folder.write(QStringLiteral("plan.txt"), "plan");
    fixture.load("{\\rtf1 \\par}");
    dialogs.insertObjects.push_back(fromFile(folder.file("plan.txt")));
    ASSERT_TRUE(control().ShowInsertObjectDialog());
    const std::string asContent = fixture.saved();
    // Makes a properties answer that switches the object's view to icon or to content and accepts
    // the box.
    const auto iconic = [](bool value) {
        return [value](const ObjectPropertiesRequest& request) {
            EXPECT_EQ(request.object->setViewInfo(value), S_OK);
            return true;
        };
    };
    dialogs.objectPropertiesAnswers.push_back(iconic(true));
    EXPECT_TRUE(control().ShowObjectPropertiesDialog());
    EXPECT_EQ(dialogs.propertiesCaptions, QStringList{"Package Properties"});
    EXPECT_EQ(control().object(REO_IOB_SELECTION)->aspect, DVASPECT_ICON);
    const std::string asIcon = fixture.saved();
    // The icon aspect changes the saved bytes but not the package's own bytes.
    EXPECT_NE(asIcon, asContent);
    EXPECT_EQ(contentsAt(control(), 0).package.data, "plan");

    // Read back, the icon is still the icon aspect, and content can be asked for again.
    ControlFixture reloaded;
    reloaded.load(asIcon);
    reloaded.control->SetSelection(0, 1, false);
    // The reloaded object reports itself iconic. Returning false cancels the box, and
    // ShowObjectPropertiesDialog reports that as false.
    dialogs.objectPropertiesAnswers.push_back([](const ObjectPropertiesRequest& request) {
        EXPECT_TRUE(request.object->iconic());
        return false;
    });
    EXPECT_FALSE(reloaded.control->ShowObjectPropertiesDialog());

    dialogs.objectPropertiesAnswers.push_back(iconic(false));
    EXPECT_TRUE(control().ShowObjectPropertiesDialog());
    EXPECT_EQ(control().object(REO_IOB_SELECTION)->aspect, DVASPECT_CONTENT);
    // Going back to content must give exactly the bytes saved before the switch to icon, so the
    // aspect leaves no other trace.
    EXPECT_EQ(fixture.saved(), asContent);

    // Inserting with the display-as-icon check shows the class's icon.
    dialogs.insertObjects.push_back(fromFile(folder.file("plan.txt"), false, true));
    control().SetSelection(0, 0, false);
    ASSERT_TRUE(control().ShowInsertObjectDialog());
    EXPECT_EQ(control().object(REO_IOB_SELECTION)->aspect, DVASPECT_ICON);
    EXPECT_FALSE(control().ShowObjectPropertiesDialog()) << "a cancelled box";
}

TEST_F(EmbeddedObjects, aNewObjectOpensAtOnceAndItsSavedCopyComesBack) {
    fixture.load("{\\rtf1 \\par}");
    fixture.control->setModified(false);
    InsertObjectChoice choice;
    // Kind 0 picks the first entry of newObjectKinds. A new object is opened at once, under that
    // entry's fileName.
    choice.kind = 0;
    dialogs.insertObjects.push_back(choice);
    ASSERT_TRUE(control().ShowInsertObjectDialog());
    ASSERT_EQ(launcher.opened.size(), 1);
    const QString copy = launcher.opened.first();
    EXPECT_EQ(QFileInfo(copy).fileName(), newObjectKinds()[0].fileName);
    // The private folder and the copy give group and others no rights at all, and the copy is not
    // executable by anyone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).permissions() & others, QFile::Permissions());
    EXPECT_EQ(QFileInfo(copy).permissions() & (others | QFile::ExeOwner | QFile::ExeUser), QFile::Permissions());
    EXPECT_FALSE(QFileInfo(copy).isExecutable());

    // Modified is cleared here so that only the copy coming back can set it again.
    control().setModified(false);
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("written in the other program");
    }
    // QTRY polls for up to five seconds while the control notices the write and reads the copy
    // back into the object.
    QTRY_VERIFY_WITH_TIMEOUT(contentsAt(control(), 0).package.data == "written in the other program", 5000);
    EXPECT_TRUE(control().Modified());
    // Saved by writing a new file over the old one, as many programs do.
    {
        QFile file(copy + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("second save");
    }
    // The old file is removed and another is renamed onto its name, so the control must keep
    // watching the name, not only the first file.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::rename(copy + QStringLiteral(".new"), copy));
    QTRY_VERIFY_WITH_TIMEOUT(contentsAt(control(), 0).package.data == "second save", 5000);

    control().Clear();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path())) << "closing removes the private folder";
}

TEST_F(EmbeddedObjects, clearClosesTheObjectsTheLastFirst) {
    fixture.load(noteWithPackages({{"first.txt", "first.txt", "", "1"}, {"second.txt", "second.txt", "", "2"}}));
    // Opening both objects gives each its own copy, so Clear has two to close.
    for (int index : {0, 1}) ASSERT_EQ(control().DoVerb(*control().object(index), OLEIVERB_PRIMARY), S_OK);
    QStringList closed;
    QObject::connect(&control().OpenCopies(), &PrivateCopies::closed, [&](const QString& name) { closed.append(name); });
    control().Clear();
    // The later object, second.txt, closes first. Afterwards no object remains, and Clear leaves
    // the control unmodified.
    EXPECT_EQ(closed, (QStringList{"second.txt", "first.txt"}));
    EXPECT_EQ(control().objectCount(), 0);
    EXPECT_FALSE(control().Modified());
}

// An object that leaves the text is closed: its copy goes and nothing it saves comes back.
// Undo brings the object back as it was when it left, with no copy open; opening it again
// makes a new copy that comes back into it.
TEST_F(EmbeddedObjects, anObjectThatLeavesTheTextClosesItsCopy) {
    // Six ways the object can leave: by key, by cut, by typing over the range 5 to 10 that holds
    // it with the text around it, by deleting everything, or by loading another note. Loading
    // gives no undo step, so that case skips the undo half.
    const struct {
        const char* name;
        std::function<void(TLgRichEdit&)> remove;
    } cases[] = {
        {"Delete key", [](TLgRichEdit& c) { c.SetSelection(7, 8, false); QTest::keyClick(&c, Qt::Key_Delete); }},
        {"Backspace after it", [](TLgRichEdit& c) { c.SetSelection(8, 8, false); QTest::keyClick(&c, Qt::Key_Backspace); }},
        {"cut", [](TLgRichEdit& c) { c.SetSelection(7, 8, false); QTest::keyClick(&c, Qt::Key_X, Qt::ControlModifier); }},
        {"typed over with text around it", [](TLgRichEdit& c) { c.SetSelection(5, 10, false); QTest::keyClick(&c, Qt::Key_Z); }},
        {"the whole text deleted", [](TLgRichEdit& c) { c.SetSelection(0, -1, false); QTest::keyClick(&c, Qt::Key_Delete); }},
        {"another note loaded", [](TLgRichEdit& c) { c.Lines.LoadFromBytes("{\\rtf1 other\\par}"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.load(noteWithPackages({{"a.txt", "a.txt", "", "old"}}));
        control().setFocus();
        ASSERT_EQ(control().DoVerb(*control().object(0), OLEIVERB_PRIMARY), S_OK);
        const QString copy = launcher.opened.last();
        QStringList closed;
        // The connection is kept so it can be dropped before the iteration ends, because the
        // lambda captures closed, which goes out of scope each time round.
        const auto watch = QObject::connect(&control().OpenCopies(), &PrivateCopies::closed, [&](const QString& name) { closed.append(name); });
        c.remove(control());
        QObject::disconnect(watch);
        EXPECT_EQ(control().objectCount(), 0);
        EXPECT_EQ(closed, QStringList{"a.txt"});
        EXPECT_TRUE(control().OpenCopies().empty());
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path())) << "the private folder goes with the copy";
        if (std::string_view(c.name) == "another note loaded") continue;

        // Undo returns the object with the bytes it had when it left, and the copy stays closed.
        QTest::keyClick(&control(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(control().objectCount(), 1);
        EXPECT_EQ(contentsAt(control(), 0).package.data, "old");
        EXPECT_TRUE(control().OpenCopies().empty()) << "undo brings the object back, not its copy";

        ASSERT_EQ(control().DoVerb(*control().object(0), OLEIVERB_PRIMARY), S_OK);
        const QString again = launcher.opened.last();
        // Reopening makes a new private folder instead of reviving the deleted one. What the new
        // copy saves comes back into the restored object, and Clear closes it before the next case
        // loads.
        EXPECT_NE(QFileInfo(again).path(), QFileInfo(copy).path());
        {
            QFile file(again);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("new");
        }
        QTRY_VERIFY_WITH_TIMEOUT(contentsAt(control(), 0).package.data == "new", 5000);
        control().Clear();
    }
}

// A copy that came back is one step of undo; undoing it puts the earlier object back in the
// text, and the copy, which belonged to the version undone, closes with it.
TEST_F(EmbeddedObjects, undoingWhatACopyBroughtBackClosesTheCopy) {
    fixture.load(noteWithPackages({{"a.txt", "a.txt", "", "old"}}));
    ASSERT_EQ(control().DoVerb(*control().object(0), OLEIVERB_PRIMARY), S_OK);
    const QString copy = launcher.opened.last();
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("new");
    }
    QTRY_VERIFY_WITH_TIMEOUT(contentsAt(control(), 0).package.data == "new", 5000);
    // pathOf ties the object to the file it was opened into.
    EXPECT_EQ(control().OpenCopies().pathOf(control().object(0)->object.get()), copy);
    control().setFocus();
    // Undo takes back the bytes the copy brought in, returns the object to "old", and closes the
    // copy together with its folder.
    QTest::keyClick(&control(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(contentsAt(control(), 0).package.data, "old");
    EXPECT_TRUE(control().OpenCopies().empty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
}

// Deleting one object leaves the other's copy open; that copy still comes back, also after its
// object was shown as an icon.
TEST_F(EmbeddedObjects, deletingOneObjectKeepsTheOthersCopy) {
    fixture.load(noteWithPackages({{"first.txt", "first.txt", "", "1"}, {"second.txt", "second.txt", "", "2"}}));
    for (int index : {0, 1}) ASSERT_EQ(control().DoVerb(*control().object(index), OLEIVERB_PRIMARY), S_OK);
    const QString second = launcher.opened.last();
    control().setFocus();
    control().SetSelection(7, 8, false);
    // Deleting the first object moves the second to index 0, and its copy is still registered to
    // it.
    QTest::keyClick(&control(), Qt::Key_Delete);
    ASSERT_EQ(control().objectCount(), 1);
    EXPECT_EQ(control().OpenCopies().objects().size(), 1u);
    int aspect = DVASPECT_CONTENT;
    // Showing the object as an icon must not unlink the copy: pathOf and the coming back keep
    // working, and the aspect stays icon afterwards.
    ASSERT_EQ(control().OleSetDrawAspect(*control().object(0), true, aspect), S_OK);
    EXPECT_EQ(control().OpenCopies().pathOf(control().object(0)->object.get()), second);
    {
        QFile file(second);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("changed");
    }
    QTRY_VERIFY_WITH_TIMEOUT(contentsAt(control(), 0).package.data == "changed", 5000);
    EXPECT_EQ(control().object(0)->aspect, DVASPECT_ICON);
    EXPECT_EQ(control().OpenCopies().pathOf(control().object(0)->object.get()), second);
}

TEST_F(EmbeddedObjects, hostilePackageNamesWriteOnlyInsideTheirPrivateFolder) {
    const struct {
        const char* name;
        std::string fileName;
        QString written;
        bool asks;
    } cases[] = {
        {"parents", "../../x", "x", false},
        {"path", "a/b", "b", false},
        {"windows path", "C:\\Users\\u\\notes.txt", "notes.txt", false},
        {"desktop entry", "evil.desktop", "evil.desktop", true},
        {"script by its content", "run", "run", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A shebang marks the script by its content alone, since the "run" case has no extension.
        // The desktop case carries a desktop entry, and the rest is plain text.
        const std::string data = c.fileName == "run" ? "#!/bin/sh\necho hi\n" : c.asks ? "[Desktop Entry]\nExec=rm -rf ~\n" : "plain text";
        fixture.load(noteWithPackages({{c.fileName, c.fileName, "/tmp/../../etc/passwd", data}}));
        dialogs.confirmations.clear();
        launcher.opened.clear();
        // The first question is refused, so DoVerb fails and nothing is launched; only after a yes
        // does the copy open.
        dialogs.answers = {false};
        const HRESULT refused = control().DoVerb(*control().object(0), OLEIVERB_PRIMARY);
        EXPECT_EQ(dialogs.confirmations.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_NE(refused, S_OK);
            EXPECT_TRUE(launcher.opened.isEmpty());
            dialogs.answers = {true};
            EXPECT_EQ(control().DoVerb(*control().object(0), OLEIVERB_PRIMARY), S_OK);
        }
        ASSERT_EQ(launcher.opened.size(), 1);
        const QFileInfo copy(launcher.opened.last());
        EXPECT_EQ(copy.fileName(), c.written);
        // The copy stands alone in a folder under the temp path whose name begins
        // ledgrove-object-, with hidden files included in the check, and it is not executable.
        EXPECT_TRUE(copy.path().startsWith(QDir::tempPath() + QStringLiteral("/ledgrove-object-")));
        EXPECT_EQ(QDir(copy.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{c.written});
        EXPECT_FALSE(copy.isExecutable());
        // Closing between cases removes the copy before the next note is loaded.
        control().CloseObjects();
    }
}

TEST_F(EmbeddedObjects, linksOpenOnlyLocalFilesAndAskBeforeScripts) {
    folder.write(QStringLiteral("run.sh"), "#!/bin/sh\n");
    folder.write(QStringLiteral("план.odt"), "odt");
    const struct {
        const char* name;
        QString path;
        bool asks;
        bool opens;
        QString message;
    } cases[] = {
        {"document", folder.file("план.odt"), false, true, {}},
        {"script", folder.file("run.sh"), true, true, {}},
        {"address", "http://example.com/x.odt", false, false, "The link source \"http://example.com/x.odt\" is not a local file; it is kept but not opened."},
        {"missing", folder.file("gone.odt"), false, false, "The link source \"" + folder.file("gone.odt") + "\" is missing."},
    };
    rtf::Picture icon;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // linkObject builds a link to the path with an empty icon, and REO_LINK marks it as a
        // link.
        fixture.load("{\\rtf1 " + rtf::linkObject(c.path.toStdString(), icon, 300, 300).source + "\\par}");
        ASSERT_TRUE(control().object(0)->flags & REO_LINK);
        dialogs.confirmations.clear();
        dialogs.messages.clear();
        launcher.opened.clear();
        // A local document opens at once, and a script only after a question. An address or a
        // missing file gives a message and opens nothing. In all four cases the link path is kept.
        control().DoVerb(*control().object(0), OLEIVERB_PRIMARY);
        EXPECT_EQ(dialogs.confirmations.size(), c.asks ? 1 : 0);
        EXPECT_EQ(launcher.opened, c.opens ? QStringList{c.path} : QStringList{});
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(QString::fromStdString(contentsAt(control(), 0).linkPath), c.path) << "the link is kept";
    }
}

TEST_F(EmbeddedObjects, theLinkPageTakesOnlyAnExistingFile) {
    folder.write(QStringLiteral("a.txt"), "a");
    folder.write(QStringLiteral("b.txt"), "b");
    fixture.load("{\\rtf1 \\par}");
    dialogs.insertObjects.push_back(fromFile(folder.file("a.txt"), true));
    ASSERT_TRUE(control().ShowInsertObjectDialog());
    EXPECT_TRUE(launcher.opened.isEmpty());
    // A missing file, and b.txt with the second argument false, are both refused with E_FAIL, and
    // breaking the link is not supported. Only b.txt with true replaces the source. Each refusal
    // adds one error message, in order.
    dialogs.objectPropertiesAnswers.push_back([&](const ObjectPropertiesRequest& request) {
        EXPECT_EQ(request.caption, QStringLiteral("Linked file Properties"));
        EXPECT_TRUE(request.link);
        EXPECT_EQ(request.link->linkSource(), folder.file("a.txt"));
        EXPECT_EQ(request.link->setLinkSource(folder.file("missing.txt"), true), E_FAIL);
        EXPECT_EQ(request.link->setLinkSource(folder.file("b.txt"), false), E_FAIL);
        EXPECT_EQ(request.link->cancelLink(), E_NOTIMPL);
        EXPECT_EQ(request.link->setLinkSource(folder.file("b.txt"), true), S_OK);
        EXPECT_EQ(request.link->linkSource(), folder.file("b.txt"));
        EXPECT_EQ(request.object->objectInfo().type, QStringLiteral("Linked file"));
        return true;
    });
    EXPECT_TRUE(control().ShowObjectPropertiesDialog());
    EXPECT_EQ(dialogs.errors, (QStringList{"Link Properties: Cannot link to an invalid source.", "Link Properties: Cannot link to an invalid source.",
                                           "Link Properties: Break link operation is not supported."}));
    EXPECT_EQ(QString::fromStdString(contentsAt(control(), 0).linkPath), folder.file("b.txt"));
}

TEST_F(EmbeddedObjects, copyAndPasteOfAnObjectKeepItsBytes) {
    // The bytes include a NUL and RTF's own special characters, braces and a backslash, and they
    // must survive both copy and paste.
    fixture.load(noteWithPackages({{"a.bin", "a.bin", "", std::string("\0\x01\xfe{}\\", 6)}}));
    control().SetSelection(7, 8, false);
    control().copy();
    control().SetSelection(0, 0, false);
    control().paste();
    ASSERT_EQ(control().objectCount(), 2);
    EXPECT_EQ(std::get<rtf::Object>(control().object(0)->object->content).source, std::get<rtf::Object>(control().object(1)->object->content).source);
    EXPECT_EQ(contentsAt(control(), 0).package.data, std::string("\0\x01\xfe{}\\", 6));
}

TEST_F(EmbeddedObjects, aFileTooLargeToReadBackIsRefusedAndTheTextIsUnchanged) {
    // A sparse file: its size is told without its bytes being there.
    const QString big = folder.file("big.bin");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing without writing makes a sparse file of half kMaxInputBytes. Written as hex in
        // the note, at two characters a byte, it would already fill the whole input limit.
        ASSERT_TRUE(file.resize(static_cast<qint64>(rtf::kMaxInputBytes / 2)));
    }
    fixture.load("{\\rtf1 text\\par}");
    const std::string before = fixture.saved();
    dialogs.insertObjects.push_back(fromFile(big));
    EXPECT_FALSE(control().ShowInsertObjectDialog());
    EXPECT_EQ(dialogs.messages, QStringList{"\"big.bin\" is too large to embed: a note holding it could not be read again."});
    // The refusal leaves both the saved bytes and Modified as they were.
    EXPECT_EQ(fixture.saved(), before);
    EXPECT_FALSE(control().Modified());
}

TEST_F(EmbeddedObjects, theCallbackAnswersAsTheWindowExpects) {
    // The lower-cased IID is accepted, so the comparison ignores case, and the one unknown IID
    // gets E_NOINTERFACE.
    TRichEditOleCallback& callback = control().OleCallback;
    std::shared_ptr<std::string> storage;
    QWidget* frame = &control();
    QWidget* doc = &control();
    QMimeData* data = new QMimeData;
    const std::unique_ptr<QMimeData> owned(data);
    const struct {
        const char* name;
        HRESULT result;
        HRESULT expected;
    } cases[] = {
        {"QueryInterface callback", callback.QueryInterface(QString::fromLatin1(TRichEditOleCallback::IID_IRichEditOleCallback).toLower()), S_OK},
        {"QueryInterface unknown", callback.QueryInterface(QLatin1String(TRichEditOleCallback::IID_IUnknown)), S_OK},
        {"QueryInterface other", callback.QueryInterface(QStringLiteral("00020D00-0000-0000-C000-000000000046")), E_NOINTERFACE},
        {"GetNewStorage", callback.GetNewStorage(storage), S_OK},
        {"GetInPlaceContext", callback.GetInPlaceContext(frame, doc), E_NOTIMPL},
        {"ShowContainerUI hide", callback.ShowContainerUI(false), E_NOTIMPL},
        {"ShowContainerUI show", callback.ShowContainerUI(true), E_NOTIMPL},
        {"QueryInsertObject", callback.QueryInsertObject(), S_OK},
        {"DeleteObject", callback.DeleteObject(nullptr), S_OK},
        {"QueryAcceptData", callback.QueryAcceptData(), S_OK},
        {"ContextSensitiveHelp", callback.ContextSensitiveHelp(true), S_OK},
        {"GetClipboardData", callback.GetClipboardData(data), E_NOTIMPL},
        {"GetDragDropEffect", callback.GetDragDropEffect(), E_NOTIMPL},
        {"GetContextMenu", callback.GetContextMenu(), E_NOTIMPL},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    // Every output argument is set: storage gets an object, and frame, doc and data become null,
    // while data's object stays owned by the unique_ptr.
    EXPECT_TRUE(storage);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(data, nullptr);
    // The count starts from zero: one AddRef gives 1, and the matching Release gives 0.
    EXPECT_EQ(callback.AddRef(), 1u);
    EXPECT_EQ(callback.Release(), 0u);
}

TEST_F(EmbeddedObjects, theTitleNamesTheDocumentToTheObjects) {
    // With no title, the document is named after the application, and setTitle trims the spaces
    // around the title.
    EXPECT_EQ(control().hostDocument(), control().hostApplication());
    control().setTitle(QStringLiteral("  Заметки "));
    EXPECT_EQ(control().hostDocument(), QStringLiteral("Заметки"));
    fixture.load(noteWithPackages({{"a.txt", "a.txt", "", "A"}}));
    control().SetSelection(7, 8, false);
    dialogs.objectPropertiesAnswers.push_back([&](const ObjectPropertiesRequest& request) {
        // The location joins the document and application names with " - ", and the size is -1.
        EXPECT_EQ(request.object->objectInfo().location, QStringLiteral("Заметки - ") + control().hostApplication());
        EXPECT_EQ(request.object->objectInfo().size, -1);
        EXPECT_FALSE(request.link);
        return false;
    });
    EXPECT_FALSE(control().ShowObjectPropertiesDialog());
}

// LibreOffice draws the object's icon where the object stands.
TEST_F(EmbeddedObjects, libreOfficeShowsTheIconWhereTheObjectStands) {
    // LibreOffice and pdftoppm are outside programs, so the test is skipped when either is absent.
    if (!haveProgram("soffice") || !haveProgram("pdftoppm")) GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    folder.write(QStringLiteral("Отчёт.txt"), "report");
    fixture.load("{\\rtf1 \\par}");
    QTest::keyClicks(control().viewport(), QStringLiteral("AAAA  BBBB"));
    // Position 5 lies between the two spaces, so the object stands between the words.
    control().SetSelection(5, 5, false);
    dialogs.insertObjects.push_back(fromFile(folder.file("Отчёт.txt")));
    ASSERT_TRUE(control().ShowInsertObjectDialog());
    folder.write(QStringLiteral("with.rtf"), QByteArray::fromStdString(fixture.saved()));
    fixture.load("{\\rtf1 AAAA  BBBB\\par}");
    folder.write(QStringLiteral("without.rtf"), QByteArray::fromStdString(fixture.saved()));
    const QString profile = folder.file("profile");
    int code = -1;
    // Both notes are converted to PDF using a profile inside the test folder, then the first page
    // of each is rendered as PNG at 96 dpi.
    runShell(QStringLiteral("cd '%1' && soffice -env:UserInstallation=file://%2 --headless --convert-to pdf with.rtf without.rtf && "
                            "pdftoppm -r 96 -png -f 1 -l 1 with.pdf with && pdftoppm -r 96 -png -f 1 -l 1 without.pdf without")
                 .arg(folder.path(), profile),
             &code);
    ASSERT_EQ(code, 0);
    // Sorted by name, "with-" comes before "without-" because '-' sorts before 'o', so pages[0] is
    // the page with the object.
    const QStringList pages = QDir(folder.path()).entryList({"with-*.png", "without-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 2);
    const QImage with(folder.file(pages[0]));
    const QImage without(folder.file(pages[1]));
    ASSERT_EQ(with.size(), without.size());
    // What the object adds is an icon-sized area on the text's first line, between the words.
    QRect added;
    // The bounding box of every pixel that differs between the two pages is what the object adds.
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) added |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(added.isEmpty());
    EXPECT_GE(added.height(), 30) << "an icon and its label, not a line of text";
    EXPECT_LE(added.height(), 120);
    EXPECT_LT(added.top(), 200) << "on the first line of the page";
}

}  // namespace
