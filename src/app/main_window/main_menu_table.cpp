/*
 * Holds the main window's menu layout as static tables: the menu titles with their mnemonics, one
 * entry per menu item, and replacement shortcuts for other captions. Each table is built on its
 * function's first call and returned by reference, so callers may keep the reference for the
 * program's whole run. Each item takes its menu title from MenuTitles, then a caption, a key
 * sequence string and a MenuCommand. Up to three trailing flags are given only where an item needs
 * them.
 */
#include "app/main_window/main_menu_table.hpp"

namespace orvel::gui {

// A menu's mnemonic is an Alt+letter too. The page shortcuts the tips teach
// (Alt+F filters, Alt+D deletion, Alt+O the Bouncing Center ...) win, so the
// menus that would take the same letters underline another one.
const MainMenuTitles& MenuTitles() {
    // The underlined letters are i, w, p, n, y, e and H. None of them is A, F, D or O, the letters
    // the page shortcuts keep.
    static const MainMenuTitles titles{"F&ile",     "Vie&w",    "O&perations", "Setti&ngs",
                                       "Deliver&y", "M&essage", "&Help"};
    return titles;
}

const std::vector<MainMenuItem>& MainMenuItems() {
    // Items take their menu from these titles, so changing a title here moves every item of that
    // menu along with it.
    const MainMenuTitles& t = MenuTitles();
    static const std::vector<MainMenuItem> items{
        {t.file, "Account Data", "Alt+A", MenuCommand::AccountData},
        {t.file, "Profiles", "", MenuCommand::Profiles, true},
        {t.file, "Use Profile...", "", MenuCommand::UseProfile, false, true},
        {t.file, "Set up Wizard", "", MenuCommand::SetupWizard, true},
        {t.file, "Stop Timer", "F4", MenuCommand::StopTimer, false, false, true},
        {t.file, "Get Mail Now", "F5", MenuCommand::GetMailNow},
        {t.file, "Get Next Account", "F6", MenuCommand::GetNextAccount},
        {t.file, "Get Account #...", "", MenuCommand::GetAccount, false, true},
        {t.file, "Current emailer", "F7", MenuCommand::CurrentEmailer},
        {t.file, "Other Email Client...", "", MenuCommand::OtherEmailClient, true, true},
        {t.file, "Add an Email Client", "", MenuCommand::AddEmailClient},
        {t.file, "Delete Spam", "Shift+Del", MenuCommand::DeleteSpam},
        {t.file, "Toggle Auto-Delete", "Ctrl+Del", MenuCommand::ToggleAutoDelete},
        {t.file, "Toggle Auto-Bounce", "Ctrl+B", MenuCommand::ToggleAutoBounce},
        {t.file, "E&xit", "Ctrl+Q", MenuCommand::Exit},
        {t.view, "Left bar", "", MenuCommand::LeftBar, false, false, true},
        {t.view, "Button bar", "", MenuCommand::ButtonBar, false, false, true},
        {t.view, "Toggle Preview", "Ctrl+P", MenuCommand::TogglePreview, false, false, true},
        {t.view, "Display help panel", "", MenuCommand::DisplayHelpPanel, false, false, true},
        {t.view, "Minimize to tray after deletion", "Ctrl+M", MenuCommand::MinimizeAfterDeletion,
         false, false, true},
        {t.delivery, "Incremental", "", MenuCommand::Incremental, false, false, true},
        {t.delivery, "Complete", "", MenuCommand::Complete, false, false, true},
        {t.delivery, "Empty incremental reference", "Ctrl+E",
         MenuCommand::EmptyIncrementalReference},
        {t.help, "&Help Index", "F1", MenuCommand::HelpIndex},
        {t.help, "Go to Brennix' &Home Page", "", MenuCommand::HomePage},
        {t.help, "About &Orvel", "Ctrl+N", MenuCommand::About},
    };
    return items;
}

// Each pair gives a caption and the key it gets instead. Alt+U is safe because U is none of the
// menu mnemonics above.
const std::vector<ShortcutOverride>& ShortcutOverrides() {
    // "Orvel Display" would take Alt+O, which "Bouncing Center" holds.
    static const std::vector<ShortcutOverride> overrides{{"Orvel Display", "Alt+U"}};
    return overrides;
}

}  // namespace orvel::gui
