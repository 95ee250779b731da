// Which commands may run while a check, a deletion or a bounce transfer runs.
#include "cycle/command_gate.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace orvel {
namespace {

constexpr Permission Y = Permission::Yes;
constexpr Permission N = Permission::No;
constexpr Permission D = Permission::Deferred;

const RunMarks kIdle{};
const RunMarks kChecking{.busy = true};
const RunMarks kDeleting{.busy = true, .deleting = true};
const RunMarks kBouncing{.busy = true, .bounceRunning = true};

// Every command, with its answer when idle, during a check, a deletion and a
// bounce transfer.
const struct Case {
    Command command;
    Permission idle, checking, deleting, bouncing;
} kCases[] = {
    {Command::CancelAll, Y, Y, Y, Y},        {Command::SkipOne, Y, Y, Y, Y},
    {Command::HideWindow, Y, Y, Y, Y},       {Command::RestoreWindow, Y, Y, Y, Y},
    {Command::GoToPage, Y, Y, Y, Y},         {Command::ArrangeLists, Y, Y, Y, Y},
    {Command::SelectEntry, Y, Y, N, Y},      {Command::ViewMessage, Y, Y, N, Y},
    {Command::ShowAttachment, Y, Y, N, Y},   {Command::OpenLink, Y, Y, N, Y},
    {Command::SaveMessage, Y, Y, N, Y},      {Command::OpenMessageCopy, Y, Y, N, Y},
    {Command::MarkMessages, Y, Y, N, Y},     {Command::EditPersonalLists, Y, Y, Y, Y},
    {Command::ChangeOptions, Y, Y, Y, Y},    {Command::PauseTimer, Y, Y, Y, Y},
    {Command::GetMail, Y, N, N, N},          {Command::GetNextAccount, Y, N, N, N},
    {Command::DeleteSpam, Y, N, N, N},       {Command::SendBounces, Y, N, N, N},
    {Command::ClearMqe, Y, N, N, N},         {Command::EmptyIncrementalReference, Y, N, N, N},
    {Command::UseProfile, Y, N, N, N},       {Command::AddEmailClient, Y, N, N, N},
    {Command::StartEmailClient, Y, N, N, N}, {Command::ReloadAddressBooks, Y, N, N, N},
    {Command::CheckForUpdates, Y, N, N, N},  {Command::Exit, Y, D, D, D},
};

TEST(CommandGate, Table) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(CommandName(c.command)));
        EXPECT_EQ(Allowed(c.command, kIdle), c.idle);
        EXPECT_EQ(Allowed(c.command, kChecking), c.checking);
        EXPECT_EQ(Allowed(c.command, kDeleting), c.deleting);
        EXPECT_EQ(Allowed(c.command, kBouncing), c.bouncing);
    }
}

// The table names every command once: a command added later must be given
// its answers here.
TEST(CommandGate, TableCoversEveryCommand) {
    const int count = static_cast<int>(Command::Exit) + 1;
    ASSERT_EQ(std::size(kCases), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(static_cast<int>(kCases[i].command), i);
}

// Any one mark is a run, even when the others are not set (a bounce run
// started by the deletion, a mark cleared in the wrong order).
TEST(CommandGate, AnyMarkMeansARunIsGoing) {
    for (const RunMarks marks : {RunMarks{.deleting = true}, RunMarks{.bounceRunning = true}}) {
        EXPECT_EQ(Allowed(Command::GetMail, marks), N);
        EXPECT_EQ(Allowed(Command::Exit, marks), D);
    }
    EXPECT_EQ(Allowed(Command::ViewMessage, RunMarks{.deleting = true}), N);
}

// The gate answers for the marks as they are at the moment of the question.
TEST(CommandGate, ReadsTheMarksAtEachQuestion) {
    RunMarks marks;
    const CommandGate gate([&marks] { return marks; });
    EXPECT_EQ(gate.Allowed(Command::DeleteSpam), Y);
    marks.busy = true;
    EXPECT_EQ(gate.Allowed(Command::DeleteSpam), N);
    EXPECT_EQ(gate.Allowed(Command::Exit), D);
    marks.busy = false;
    EXPECT_EQ(gate.Allowed(Command::Exit), Y);
}

}  // namespace
}  // namespace orvel
