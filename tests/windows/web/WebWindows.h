#pragma once
// The main window with the web-page windows around it, created in the program's order on a
// project in a temporary folder, and their globals pointed at them.

#include "platform/WindowRegistry.h"
#include "windows/main/Workspace.h"
#include "windows/web/UnitHtmlKategory.h"
#include "windows/web/UnitStopList.h"
#include "windows/web/Unit_kyes.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

// Types text as key presses, any letters included (QTest::keyClicks knows Latin-1 only); a
// line break is the Return key.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        const bool enter = ch == QLatin1Char('\n');
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier, enter ? QString("\r") : QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// Runs a window's menu command by its handler's name, as a click on the item does.
inline void triggerAction(const QWidget* window, const char* name) {
    QAction* action = window->findChild<QAction*>(name);
    ASSERT_TRUE(action) << name;
    action->trigger();
}

// Makes the window the active one, as a click on it does.
inline void activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Clicks the list's row.
inline void clickRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

inline QStringList listTexts(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines.append(list->item(i)->text());
    return lines;
}

struct WebWindows {
    Workspace ws;
    WindowRegistry windows;

    QString project(const QMap<QString, QByteArray>& files) { return ws.project(files); }
    void open() {
        windows.create(FormDiziv, TFormDiziv::StartOptions{ws.program.path(), {}});
        windows.create(FormHTMLKategory);
        windows.create(FormStopList);
        windows.create(Form_keys);
    }
    std::optional<QByteArray> read(const QString& name) const { return ws.program.read("P/" + name); }
    // Makes the node with this text the tree's selected node and clicks it.
    void click(const QString& text) {
        for (QTreeWidgetItem* node : FormDiziv->Tree1->preorder()) {
            if (node->text(0) != text) continue;
            FormDiziv->Tree1->setCurrentItem(node);
            FormDiziv->Tree1Click();
            return;
        }
        ADD_FAILURE() << "no node " << text.toStdString();
    }
};

// Clicks the node with this text in the tree, as the user does.
inline void clickNode(const QString& text) {
    TreeControl* tree = FormDiziv->Tree1;
    for (QTreeWidgetItem* node : tree->preorder()) {
        if (node->text(0) != text) continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        return;
    }
    ADD_FAILURE() << "no node " << text.toStdString();
}

// A project of the given pages under the tree "Menue" of "Сайт", "B" and "Note", its main
// window shown with the tree open.
struct PageProject {
    WebWindows web;
    explicit PageProject(const QMap<QString, QByteArray>& pages) {
        QMap<QString, QByteArray> files = pages;
        files.insert("Menue", "Menue\r\n\t\xD1\xE0\xE9\xF2\r\n\tB\r\n\tNote\r\n");
        web.project(files);
        web.open();
        FormDiziv->show();
        FormDiziv->Tree1->expandAll();
    }
};
