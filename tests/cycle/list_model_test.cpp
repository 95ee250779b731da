// The list model tells its observer of every change, in the order a bound
// view needs: a row appears only between "about to insert" and "inserted".
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "list_recorder.hpp"

namespace orvel {
namespace {

using test::ListRecorder;

ListRow Row(const std::string& caption) {
    ListRow row;
    row.caption = caption;
    row.image = 8;
    row.subItems = {"-+-", "-+-"};
    return row;
}

TEST(ListModel, EachOperationIsAnnouncedAndOnlyRealChangesAre) {
    ListModel model;
    ListRecorder rec(model);
    EXPECT_EQ(model.Append(Row("1")), 0u);
    EXPECT_EQ(model.Append(Row("2")), 1u);
    model.SetChecked(1, true);
    model.SetChecked(1, true);  // no change: nothing to tell
    model.SetImage(0, 10);
    model.SetImage(0, 10);
    model.SetSubItem(0, 1, "Connecting");
    model.SetSubItem(0, 1, "Connecting");
    model.SetSubItem(1, 4, "far");  // grows the row
    model.SetChecked(7, true);      // no such row: ignored
    model.Focus(1);
    model.Remove(0);  // the focused row moves up with its row, silently
    model.Remove(5);
    model.Clear();
    EXPECT_EQ(rec.notices, (std::vector<std::string>{
                               "about to insert 0", "inserted 0", "about to insert 1", "inserted 1",
                               "changed 1 check", "changed 0 image", "changed 0 sub-item 1",
                               "changed 1 sub-item 4", "focus 1", "about to remove 0", "removed 0",
                               "about to reset", "reset"}));
    ASSERT_EQ(rec.inserted.size(), 2u);
    EXPECT_EQ(rec.inserted[1].caption, "2");
    EXPECT_EQ(rec.inserted[1].subItems, (StringList{"-+-", "-+-"})) << "whole when announced";
    EXPECT_EQ(model.Focused(), -1);
}

TEST(ListModel, RemovingTheFocusedRowDropsTheFocus) {
    ListModel model;
    for (const char* c : {"1", "2", "3"}) model.Append(Row(c));
    model.Focus(2);
    ListRecorder rec(model);
    model.Remove(0);
    EXPECT_EQ(model.Focused(), 1);
    model.Remove(1);
    EXPECT_EQ(model.Focused(), -1);
    EXPECT_EQ(rec.notices,
              (std::vector<std::string>{"about to remove 0", "removed 0", "about to remove 1",
                                        "removed 1", "focus -1"}));
}

TEST(ListModel, ASecondViewIsRefusedRatherThanLeavingTheFirstStale) {
    ListModel model;
    ListRecorder first(model);
    std::optional<ListRecorder> second;
    EXPECT_THROW(second.emplace(model), std::logic_error);
    model.Append(Row("1"));
    EXPECT_EQ(first.notices.size(), 2u) << "the first view still hears every change";
    model.SetObserver(&first);  // the same view again is no second one
}

TEST(ListModel, ASelectionKeepsRowsThatExistOnceInOrder) {
    EXPECT_EQ(ValidSelection({4, 0, 2, 2, 9}, 5), (RowSelection{0, 2, 4}));
    EXPECT_TRUE(ValidSelection({3}, 0).empty());
}

}  // namespace
}  // namespace orvel
