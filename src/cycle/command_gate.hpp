// Which commands may run now. A check, a deletion and a bounce transfer all
// run on the window thread and pump window events between socket calls, so
// the user can press anything while one of them runs. Every window asks this
// gate before it runs a command, so that the rule is written once: what
// would start a second run, or change what the running one works on, waits
// or is refused; what only looks, moves or cancels goes ahead.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace orvel {

enum class Command {
    // Cancelling the run, and the windows around it.
    CancelAll,      // "Cancel All"
    SkipOne,        // "Skip One"
    HideWindow,     // minimise to the tray, hide the delivery window
    RestoreWindow,  // tray click, "Restore Orvel window", show the delivery window
    // Navigation and selection.
    GoToPage,      // side bar, menus, options tree, shortcuts
    ArrangeLists,  // the list-arrangement buttons, preview pane, bars, help panel
    SelectEntry,   // selecting an entry of a message-center list (fills the preview)
    // Viewing the analysed messages.
    ViewMessage,      // "View Message", "First", "Prev.", "Next", "Last"
    ShowAttachment,   // a click in the viewer's attachment list
    OpenLink,         // a link of the viewer's "URLs" menu, "Unsub."
    SaveMessage,      // "SAVE", "Save to hard disk"
    OpenMessageCopy,  // "Open copy with default email client"
    // List edits.
    MarkMessages,       // deletion and bounce marks, moving entries between the lists
    EditPersonalLists,  // the List Center and the rule panel's "Add Selection..." items
    ChangeOptions,      // option pages, "Toggle Auto-Delete", "Toggle Auto-Bounce"
    PauseTimer,         // "Stop Timer"
    // Runs and what they read.
    GetMail,                    // "Get Mail Now", the timer's check, "Get Account #..."
    GetNextAccount,             // "Get Next Account"
    DeleteSpam,                 // "Delete Spam"
    SendBounces,                // "Bounce" of the Bouncing Center
    ClearMqe,                   // "Clear MQE"
    EmptyIncrementalReference,  // "Empty incremental reference"
    UseProfile,                 // "Use Profile..."
    AddEmailClient,             // "Add an Email Client"
    StartEmailClient,           // "Current emailer"
    ReloadAddressBooks,         // turning to "Address Book(s)" (the page itself: GoToPage)
    CheckForUpdates,            // the update check, starting the updater
    // Leaving.
    Exit,  // "Exit", the close box, the tray's "Exit"
};

// A command's name, for messages and tests.
std::string_view CommandName(Command command);

// What runs now: the marks the check cycle keeps.
struct RunMarks {
    bool busy = false;           // a check, a deletion or a bounce transfer runs
    bool deleting = false;       // the running one is a deletion
    bool bounceRunning = false;  // the running one is a bounce transfer
};

enum class Permission {
    Yes,       // runs now
    No,        // refused; the window shows the delivery window instead
    Deferred,  // runs when the current run has ended (the exit waits for it)
};

// The rule itself: a pure function of the command and the marks.
Permission Allowed(Command command, const RunMarks& now);

// The gate a window holds: it reads the marks at every question, so its
// answer is always for now.
class CommandGate {
  public:
    using MarksSource = std::function<RunMarks()>;
    explicit CommandGate(MarksSource marks) : marks_(std::move(marks)) {}

    Permission Allowed(Command command) const { return orvel::Allowed(command, marks_()); }

  private:
    MarksSource marks_;
};

}  // namespace orvel
