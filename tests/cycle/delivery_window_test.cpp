// The delivery window's model: each command tells the window once, with the
// buttons' states and the focused queue row as the command left them; and
// bound through the cycle, the window follows a check with "Skip One".
#include "cycle/delivery_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fakes.hpp"
#include "list_recorder.hpp"

namespace orvel {
namespace {

// Counts the notices, and notes the buttons as each notice finds them.
class WindowRecorder : public DeliveryObserver {
  public:
    // Holds a reference, so the window must outlive the recorder, and the recorder must be
    // detached before it goes.
    explicit WindowRecorder(const DeliveryWindow& window) : window_(window) {}
    int notices = 0;
    std::vector<std::string> buttons;  // "S C", "- C", "- -" ... at each notice

    // Reads both buttons at the moment of the notice, so each entry shows what the change just
    // left: after a Skip One press with Cancel All still enabled, the entry is "- C".
    void DeliveryWindowChanged() override {
        ++notices;
        buttons.push_back(std::string(window_.skipOneEnabled() ? "S" : "-") + " " +
                          (window_.cancelAllEnabled() ? "C" : "-"));
    }

  private:
    const DeliveryWindow& window_;
};

// Both sub-items start as "-+-", the marker the tests compare against to show that a row was left
// untouched.
ListRow QueueRow(const std::string& caption) {
    ListRow row;
    row.caption = caption;
    row.subItems = {"-+-", "-+-"};
    return row;
}

TEST(DeliveryWindow, EachCommandIsAnnouncedOnceWithTheStateItLeaves) {
    using Step = std::function<void(DeliveryWindow&)>;
    // One row per scenario: the commands run after setup, then the expected visibility, button
    // states, text of the focused row's second sub-item, and progress label.
    struct Case {
        const char* name;
        std::vector<Step> commands;
        bool visible, skipOne, cancelAll;
        const char* focusedRow;  // "Message Processing" of the focused row
        const char* label;       // the progress label
    } cases[] = {
        {"Show", {[](DeliveryWindow& w) { w.Show(); }}, true, true, true, "-+-", "start"},
        {"Skip One",
         {[](DeliveryWindow& w) { w.SkipOne(); }},
         true,
         false,
         true,
         "Current operation cancelled",
         "start"},
        {"Cancel All",
         {[](DeliveryWindow& w) { w.CancelAll(); }},
         true,
         false,
         false,
         "All deliveries cancelled",
         "start"},
        {"Hide leaves a press standing",
         {[](DeliveryWindow& w) { w.CancelAll(); }, [](DeliveryWindow& w) { w.Hide(); }},
         false,
         false,
         false,
         "All deliveries cancelled",
         "start"},
        {"Skip One taken note of",
         {[](DeliveryWindow& w) { w.SkipOne(); }, [](DeliveryWindow& w) { w.EnableSkipOne(); }},
         true,
         true,
         true,
         "Current operation cancelled",
         "start"},
        {"Cancel All taken note of by a deletion: Skip One stays pressed",
         {[](DeliveryWindow& w) { w.CancelAll(); }, [](DeliveryWindow& w) { w.EnableCancelAll(); }},
         true,
         false,
         true,
         "All deliveries cancelled",
         "start"},
        {"a queue-row text",
         {[](DeliveryWindow& w) { w.ShowProgress(ProgressKind::QueueRow, " x"); }},
         true,
         true,
         true,
         " x",
         "start"},
        {"a progress text",
         {[](DeliveryWindow& w) { w.ShowProgress(ProgressKind::Progress, " y"); }},
         true,
         true,
         true,
         "-+-",
         " y"},
    };
    // Each case gets a fresh window with two rows and row 1 focused, shown and labelled "start",
    // all before the recorder is attached, so setup adds no counted notice.
    for (const Case& c : cases) {
        DeliveryWindow window;
        window.queue().Append(QueueRow("1"));
        window.queue().Append(QueueRow("2"));
        window.queue().Focus(1);
        window.Show();
        window.ShowProgress(ProgressKind::Progress, "start");
        WindowRecorder recorder(window);
        window.SetObserver(&recorder);
        for (const Step& command : c.commands) command(window);
        // The notice count must equal the command count: "Hide leaves a press standing" runs two
        // commands and expects exactly two notices.
        EXPECT_EQ(recorder.notices, static_cast<int>(c.commands.size())) << c.name;
        EXPECT_EQ(window.visible(), c.visible) << c.name;
        EXPECT_EQ(window.skipOneEnabled(), c.skipOne) << c.name;
        EXPECT_EQ(window.cancelAllEnabled(), c.cancelAll) << c.name;
        EXPECT_EQ(window.queue()[1].SubItem(1), c.focusedRow) << c.name;
        // Row 0 is never focused, so a command that writes a queue-row text must leave it at
        // "-+-".
        EXPECT_EQ(window.queue()[0].SubItem(1), "-+-") << c.name << ": only the focused row";
        EXPECT_EQ(window.progressLabel(), c.label) << c.name;
        // Detached before the recorder leaves scope at the end of the iteration.
        window.SetObserver(nullptr);
    }
}

TEST(DeliveryWindow, ClosingHidesOnceAndEmptiesTheQueueThroughItsOwnNotices) {
    DeliveryWindow window;
    window.queue().Append(QueueRow("1"));
    window.Show();
    WindowRecorder recorder(window);
    window.SetObserver(&recorder);
    // The queue gets its own recorder because the window's observer sees one notice for the whole
    // close, while the rows going are reported to the queue's observer.
    test::ListRecorder queue(window.queue());
    window.Close();
    EXPECT_EQ(recorder.notices, 1);
    EXPECT_FALSE(window.visible());
    EXPECT_TRUE(window.queue().Empty());
    EXPECT_FALSE(queue.notices.empty()) << "the queue's view is told its rows went";
    window.SetObserver(nullptr);
}

// Bound through the cycle: "Skip One" pressed during the second of three
// messages shows as pressed until the check has taken note of it, and the
// window ends the check with both buttons back.
TEST(DeliveryWindow, FollowsACheckWithSkipOne) {
    // Two mailboxes of subjects the fake analysis scores 10: three messages in the first, one in
    // the second.
    test::CycleRig rig({{"[10] a", "[10] b", "[10] c"}, {"[10] d"}});
    WindowRecorder recorder(rig->delivery());
    rig->ObserveDelivery(&recorder, nullptr);
    // Runs before each fetch; while the first account's row is focused, it presses Skip One just
    // before message 2, so only "a" should come from the first mailbox, then "d" from the second.
    rig.pop.beforeFetch = [&](int n) {
        if (rig->delivery().queue().Focused() == 0 && n == 2) rig->SkipOneClick();
    };
    rig->RetrieveMail();
    rig->ObserveDelivery(nullptr, nullptr);

    // The first notice with Skip One disabled and Cancel All enabled marks the press.
    const auto pressed = std::find(recorder.buttons.begin(), recorder.buttons.end(), "- C");
    ASSERT_NE(pressed, recorder.buttons.end()) << "the window saw Skip One pressed";
    // Searching from the press onward proves the button came back after it, not only before it.
    EXPECT_NE(std::find(pressed, recorder.buttons.end(), "S C"), recorder.buttons.end())
        << "and given back for the next account";
    EXPECT_EQ(recorder.buttons.back(), "S C");
    EXPECT_EQ(rig->center().Count(), 2u) << "a and d: the rest of the first mailbox skipped";
    EXPECT_EQ(rig->outcome().visits[0].result, AccountVisit::Result::Cancelled);
    EXPECT_EQ(rig->outcome().visits[1].result, AccountVisit::Result::Checked);
}

}  // namespace
}  // namespace orvel
