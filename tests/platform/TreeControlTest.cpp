/*
 * Checks that TreeControl's absolute indexes, which number nodes in pre-order across all top-level
 * items, stay correct after every kind of change. These include deleting and taking items through
 * plain QTreeWidget calls, renaming, reloading and clearing. Each check compares the indexes with
 * a fresh iterator walk. It also checks that setLines and lines round-trip each node's level and
 * text.
 */
#include "platform/TreeControl.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// The indexes the control answers must be those of a fresh pre-order walk.
void expectIndexesOfAFreshWalk(const TreeControl& tree, const char* step) {
    std::vector<QTreeWidgetItem*> walk;
    // The iterator needs a non-const tree, hence the cast; by default it visits every item in
    // pre-order, collapsed or not, which is the order absoluteIndex must match.
    for (QTreeWidgetItemIterator it(const_cast<TreeControl*>(&tree)); *it; ++it) walk.push_back(*it);
    ASSERT_EQ(tree.count(), static_cast<int>(walk.size())) << step;
    for (int i = 0; i < static_cast<int>(walk.size()); ++i) {
        EXPECT_EQ(tree.nodeByAbsoluteIndex(i), walk[i]) << step;
        EXPECT_EQ(tree.absoluteIndex(walk[i]), i) << step;
    }
    // The index one past the last node must answer nullptr.
    EXPECT_EQ(tree.nodeByAbsoluteIndex(static_cast<int>(walk.size())), nullptr) << step;
}

}  // namespace

TEST(TreeControl, indexesFollowEveryChangeOfShape) {
    TreeControl tree;
    // Each level is the depth below the top: B is A's child, C is B's child, and E is D's child.
    tree.setLines({{0, "A"}, {1, "B"}, {2, "C"}, {0, "D"}, {1, "E"}});
    // The steps run in sequence on one tree, so each index is read from the shape left by the step
    // before; after load, for example, index 3 is D, and F becomes D's first child.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"load", [] {}},
        {"add first child", [&] { tree.addChildFirst(tree.nodeByAbsoluteIndex(3), "F"); }},
        {"add top level", [&] { tree.addChildFirst(nullptr, "G"); }},
        {"move", [&] { tree.moveToLastChild(tree.nodeByAbsoluteIndex(1), tree.nodeByAbsoluteIndex(5)); }},
        {"delete", [&] { delete tree.nodeByAbsoluteIndex(2); }},
        {"take", [&] { delete tree.takeTopLevelItem(0); }},
        {"rename", [&] { tree.nodeByAbsoluteIndex(0)->setText(0, "Z"); }},
        {"reload", [&] { tree.setLines({{0, "X"}, {1, "Y"}}); }},
        {"clear", [&] { tree.clear(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        expectIndexesOfAFreshWalk(tree, name);
    }
}

TEST(TreeControl, linesGiveEachNodeItsDepth) {
    TreeControl tree;
    const std::vector<textfiles::TreeLine> lines = {{0, "A"}, {1, "B"}, {2, "C"}, {1, "D"}, {0, "E"}, {1, "F"}};
    tree.setLines(lines);
    const std::vector<textfiles::TreeLine> back = tree.lines();
    ASSERT_EQ(back.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(back[i].level, lines[i].level) << i;
        EXPECT_EQ(back[i].text, lines[i].text) << i;
    }
}
