#pragma once
// The editor window shown on its own, with scripted dialogs, a recording launcher and a
// temporary folder for its files.

#include "components/LgRichEd.h"
#include "platform/FindDialog.h"
#include "platform/PictureLoader.h"
#include "support/Fakes.h"
#include "support/TestFolders.h"
#include "windows/editor/REMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <memory>

struct EditorFixture {
    EditorFixture() {
        FormEdit = form.get();
        form->resize(700, 400);
        form->show();
        static_cast<void>(QTest::qWaitForWindowExposed(form.get()));
    }
    ~EditorFixture() {
        form.reset();
        FormEdit = nullptr;
    }

    // Typed with real keys at the caret; a letter with no key on a Latin keyboard comes as the
    // text of a key event, as an input method gives it.
    void type(const QString& text) { typeInto(form->Editor, text); }
    static void typeInto(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(widget, c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &press);
            }
        }
    }
    QString panel(int index) const { return form->StatusPanelText(index); }

    TestFolder folder;
    FakeDialogs dialogs;
    RecordingLauncher launcher;
    std::unique_ptr<TFormEdit> form = std::make_unique<TFormEdit>();
};
