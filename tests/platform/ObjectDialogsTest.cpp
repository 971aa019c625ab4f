// The insert-object and properties boxes driven through their widgets, and which files count as
// ones the desktop would run.

#include "platform/ObjectDialogs.h"
#include "platform/PrivateCopies.h"
#include "support/Fakes.h"
#include "support/TestFolders.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(InsertObjectBox, startsOnCreateNewAndAnswersTheUsersChoice) {
    FakeDialogs dialogs;
    TestFolder folder;
    // A non-ASCII file name checks that the path passes through the browse step and comes back
    // unchanged in choice().file.
    folder.write(QStringLiteral("файл.txt"), "x");
    InsertObjectDialog box;
    EXPECT_EQ(box.choice().source, InsertObjectChoice::Source::CreateNew);
    EXPECT_EQ(box.choice().kind, 0);
    // The box reports the selected row number as kind, so selecting row 2 gives kind 2.
    box.findChild<QListWidget*>(QStringLiteral("ObjectType"))->setCurrentRow(2);
    EXPECT_EQ(box.choice().kind, 2);

    QTest::mouseClick(box.findChild<QRadioButton*>(QStringLiteral("CreateFromFile")), Qt::LeftButton);
    // FakeDialogs answers the next file prompt with this list, which is how clicking Browse fills
    // the file field.
    dialogs.files = {folder.file(QStringLiteral("файл.txt"))};
    // The Browse button is found by its label, mnemonic ampersand included, so changing that label
    // means changing this match.
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("&Browse...")) QTest::mouseClick(button, Qt::LeftButton);
    }
    box.findChild<QCheckBox*>(QStringLiteral("DisplayAsIcon"))->setChecked(true);
    const InsertObjectChoice choice = box.choice();
    EXPECT_EQ(choice.source, InsertObjectChoice::Source::FromFile);
    EXPECT_EQ(choice.file, folder.file(QStringLiteral("файл.txt")));
    EXPECT_TRUE(choice.asIcon);
    EXPECT_FALSE(choice.link);
}

TEST(InsertObjectBox, aMissingFileKeepsTheBoxOpen) {
    FakeDialogs dialogs;
    InsertObjectDialog box;
    box.show();
    QTest::mouseClick(box.findChild<QRadioButton*>(QStringLiteral("CreateFromFile")), Qt::LeftButton);
    box.findChild<QLineEdit*>(QStringLiteral("File"))->setText(QStringLiteral("/no/such/file"));
    box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // QDialog::result() starts at Rejected, so this shows only that the dialog never accepted; the
    // visibility check and the message show that it stayed open.
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(dialogs.messages, QStringList{"The file \"/no/such/file\" does not exist."});
}

// Implements both interfaces in one object and records each mutating call in calls, so the test
// can check which calls the dialog made and in what order.
class RecordingObject : public ObjectInfo, public LinkInfo {
public:
    Details objectInfo() override { return {-1, "Package", "Package", "Package", "Notes - Ledgrove"}; }
    bool iconic() override { return icon; }
    HRESULT setViewInfo(bool value) override {
        calls.append(value ? "icon" : "content");
        icon = value;
        return S_OK;
    }
    QString linkSource() override { return source; }
    HRESULT setLinkSource(const QString& name, bool validated) override {
        calls.append(QStringLiteral("source %1 %2").arg(name).arg(validated));
        source = name;
        return S_OK;
    }
    HRESULT openLinkSource() override { return calls.append("open"), S_OK; }
    HRESULT updateLink() override { return calls.append("update"), S_OK; }
    // cancelLink answers E_NOTIMPL, and the expected call list still goes on past the break to the
    // view change.
    HRESULT cancelLink() override { return calls.append("break"), E_NOTIMPL; }

    bool icon = false;
    QString source = "/tmp/a.txt";
    QStringList calls;
};

TEST(ObjectPropertiesBox, appliesTheViewOnOkAndActsOnTheLinkAtOnce) {
    FakeDialogs dialogs;
    TestFolder folder;
    folder.write(QStringLiteral("b.txt"), "b");
    RecordingObject object;
    // The same object is passed as both the ObjectInfo and the LinkInfo pointer.
    ObjectPropertiesDialog box({QStringLiteral("Linked file Properties"), &object, &object});
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Linked file Properties"));
    auto* pages = box.findChild<QTabWidget*>();
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0) + pages->tabText(1) + pages->tabText(2), QStringLiteral("GeneralViewLink"));
    dialogs.files = {folder.file(QStringLiteral("b.txt"))};
    // Both link buttons are clicked in the order findChildren returns them, and each acts on the
    // object at once, before OK, while the view radio button waits for OK.
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->text() != QStringLiteral("&Change Source...") && button->text() != QStringLiteral("&Break Link")) continue;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    for (QRadioButton* radio : box.findChildren<QRadioButton*>()) {
        if (radio->text() == QStringLiteral("Display as icon")) radio->setChecked(true);
    }
    EXPECT_FALSE(object.icon) << "not before OK";
    box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The source change carries validated as 1, and the view change comes last because it is
    // applied only when OK is pressed.
    EXPECT_EQ(object.calls, (QStringList{QStringLiteral("source %1 1").arg(folder.file("b.txt")), "break", "icon"}));
}

TEST(RunnableFiles, byNameOrFirstBytes) {
    const struct {
        const char* name;
        QByteArray first;
        bool runnable;
    } cases[] = {
        {"notes.txt", "plain", false},  {"photo.png", "\x89PNG", false}, {"x.desktop", "", true},     {"X.DESKTOP", "", true},
        {"run.sh", "", true},           {"tool", "#!/usr/bin/env python3", true}, {"prog", "\x7f" "ELF\x02", true}, {"setup.exe", "", true},
        {"report.odt", "PK\x03\x04", false},
    };
    // The cases accept a file by its extension, matched without regard to case, or by its first
    // bytes, a #! line or the ELF magic; other headers, such as the image and document ones here,
    // do not count.
    for (const auto& c : cases) EXPECT_EQ(isRunnable(QString::fromUtf8(c.name), c.first), c.runnable) << c.name;
}

}  // namespace
