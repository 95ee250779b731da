#include "cycle/command_gate.hpp"

namespace orvel {

namespace {

// What a command does to a run, which decides whether it may run during one.
enum class Effect {
    Harmless,       // cancels, hides, moves or edits what no run reads
    ReadsRecords,   // shows or changes the analysed messages and their entries
    StartsOrFeeds,  // starts a run, or changes the accounts, the queue or the
                    // incremental reference a run works on
    Leaves,         // ends the program
};

Effect EffectOf(Command command) {
    switch (command) {
        case Command::CancelAll:
        case Command::SkipOne:
        case Command::HideWindow:
        case Command::RestoreWindow:
        case Command::GoToPage:
        case Command::ArrangeLists:
        case Command::EditPersonalLists:
        case Command::ChangeOptions:
        case Command::PauseTimer:
            return Effect::Harmless;
        case Command::SelectEntry:
        case Command::ViewMessage:
        case Command::ShowAttachment:
        case Command::OpenLink:
        case Command::SaveMessage:
        case Command::OpenMessageCopy:
        case Command::MarkMessages:
            return Effect::ReadsRecords;
        // A second run on the same mailboxes, SMTP server or files.
        case Command::GetMail:
        case Command::GetNextAccount:
        case Command::DeleteSpam:
        case Command::SendBounces:
        case Command::CheckForUpdates:
        // What the run reads or writes as it goes: the quarantine folder the
        // deletion writes excerpts into, the reference it grows, the accounts
        // it visits, the clients and address books the verdict consults.
        case Command::ClearMqe:
        case Command::EmptyIncrementalReference:
        case Command::UseProfile:
        case Command::AddEmailClient:
        case Command::ReloadAddressBooks:
        // A mail program that logs in now takes the mailbox lock the run
        // needs for its next account.
        case Command::StartEmailClient:
            return Effect::StartsOrFeeds;
        case Command::Exit:
            return Effect::Leaves;
    }
    return Effect::StartsOrFeeds;  // an unknown command is refused while busy
}

}  // namespace

std::string_view CommandName(Command command) {
    switch (command) {
        case Command::CancelAll:
            return "CancelAll";
        case Command::SkipOne:
            return "SkipOne";
        case Command::HideWindow:
            return "HideWindow";
        case Command::RestoreWindow:
            return "RestoreWindow";
        case Command::GoToPage:
            return "GoToPage";
        case Command::ArrangeLists:
            return "ArrangeLists";
        case Command::SelectEntry:
            return "SelectEntry";
        case Command::ViewMessage:
            return "ViewMessage";
        case Command::ShowAttachment:
            return "ShowAttachment";
        case Command::OpenLink:
            return "OpenLink";
        case Command::SaveMessage:
            return "SaveMessage";
        case Command::OpenMessageCopy:
            return "OpenMessageCopy";
        case Command::MarkMessages:
            return "MarkMessages";
        case Command::EditPersonalLists:
            return "EditPersonalLists";
        case Command::ChangeOptions:
            return "ChangeOptions";
        case Command::PauseTimer:
            return "PauseTimer";
        case Command::GetMail:
            return "GetMail";
        case Command::GetNextAccount:
            return "GetNextAccount";
        case Command::DeleteSpam:
            return "DeleteSpam";
        case Command::SendBounces:
            return "SendBounces";
        case Command::ClearMqe:
            return "ClearMqe";
        case Command::EmptyIncrementalReference:
            return "EmptyIncrementalReference";
        case Command::UseProfile:
            return "UseProfile";
        case Command::AddEmailClient:
            return "AddEmailClient";
        case Command::StartEmailClient:
            return "StartEmailClient";
        case Command::ReloadAddressBooks:
            return "ReloadAddressBooks";
        case Command::CheckForUpdates:
            return "CheckForUpdates";
        case Command::Exit:
            return "Exit";
    }
    return "?";
}

Permission Allowed(Command command, const RunMarks& now) {
    const bool running = now.busy || now.deleting || now.bounceRunning;
    if (!running) return Permission::Yes;
    switch (EffectOf(command)) {
        case Effect::Harmless:
            return Permission::Yes;
        case Effect::ReadsRecords:
            // A deletion empties the lists when it starts and frees the
            // records when it ends; until then they are its own, and the
            // viewer shows none of them.
            return now.deleting ? Permission::No : Permission::Yes;
        case Effect::StartsOrFeeds:
            return Permission::No;
        case Effect::Leaves:
            return Permission::Deferred;
    }
    return Permission::No;
}

}  // namespace orvel
