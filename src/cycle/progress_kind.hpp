// Where a progress text of the check cycle goes.
#pragma once

namespace orvel {

enum class ProgressKind : int {
    // The delivery window's progress label; the main window's first status panel.
    Progress = 0,
    // The delivery window's account statistics label; the second status panel.
    AccountStats = 1,
    // The "Message Processing" column of the queue row being visited; the second status panel.
    QueueRow = 2,
};

}  // namespace orvel
