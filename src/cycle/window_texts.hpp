// The texts of the main window that follow the program's state: its caption
// with the timer paused or running, the automation text of the status bar
// and the captions of the account menus.
#pragma once

#include <string>
#include <string_view>

namespace orvel {

inline constexpr char kMainCaption[] = "Brennix' Orvel Guard!- 1.5";

// The caption, with " [Timer Paused]" while the user keeps the timer stopped.
std::string MainCaption(bool timerPaused);

// Status panel 0: "Auto-Delete", "Auto-Bounce", both joined by " + ", or empty.
std::string AutomationText(bool automaticDeletion, bool automaticBouncing);

// An item of the account popup and of "Get Account #...": "#3 = a@b.c" for
// an account that takes part in checks, "(#3 x a@b.c)" for one that does not.
std::string AccountMenuCaption(int slot, std::string_view address, bool ticked);

}  // namespace orvel
