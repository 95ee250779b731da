// The main menu as a table: each fixed item with its caption, its shortcut
// and whether it shows. The window builds its menus from it and the tests
// read the shortcuts from it, so that no key does two things.
#pragma once

#include <string_view>
#include <vector>

namespace orvel::gui {

enum class MenuCommand {
    AccountData,
    Profiles,
    UseProfile,
    SetupWizard,
    StopTimer,
    GetMailNow,
    GetNextAccount,
    GetAccount,
    CurrentEmailer,
    OtherEmailClient,
    AddEmailClient,
    DeleteSpam,
    ToggleAutoDelete,
    ToggleAutoBounce,
    Exit,
    LeftBar,
    ButtonBar,
    TogglePreview,
    DisplayHelpPanel,
    MinimizeAfterDeletion,
    Incremental,
    Complete,
    EmptyIncrementalReference,
    HelpIndex,
    HomePage,
    About,
};

// The menus of the menu bar, in their order. "&Operations", "Sett&ings" and
// "M&essage" are filled elsewhere (pages, options pages, the message popup).
struct MainMenuTitles {
    std::string_view file, view, operations, settings, delivery, message, help;
};
const MainMenuTitles& MenuTitles();

struct MainMenuItem {
    std::string_view menu;  // one of MenuTitles()
    std::string_view caption;
    std::string_view shortcut;  // QKeySequence text ("Ctrl+Q"), empty for none
    MenuCommand command;
    bool hidden = false;
    bool submenu = false;
    bool checkable = false;
};
const std::vector<MainMenuItem>& MainMenuItems();

// Shortcuts of the menus built at start that would clash with a menu's own
// mnemonic or with another item: the caption and the key it gets instead.
struct ShortcutOverride {
    std::string_view caption;
    std::string_view shortcut;
};
const std::vector<ShortcutOverride>& ShortcutOverrides();

}  // namespace orvel::gui
