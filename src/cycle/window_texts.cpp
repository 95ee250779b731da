/*
 * Builds the main window's texts that follow the program's state from plain flags and values,
 * keeping no state of its own.
 */
#include "cycle/window_texts.hpp"

namespace orvel {

std::string MainCaption(bool timerPaused) {
    std::string caption = kMainCaption;
    if (timerPaused) caption += " [Timer Paused]";
    return caption;
}

std::string AutomationText(bool automaticDeletion, bool automaticBouncing) {
    std::string text = automaticDeletion ? "Auto-Delete" : "";
    // Both flags give "Auto-Delete + Auto-Bounce"; bouncing alone gives "Auto-Bounce" with no
    // joiner.
    if (automaticBouncing) text += text.empty() ? "Auto-Bounce" : " + Auto-Bounce";
    return text;
}

std::string AccountMenuCaption(int slot, std::string_view address, bool ticked) {
    const std::string number = "#" + std::to_string(slot);
    if (ticked) return number + " = " + std::string(address);
    return "(" + number + " x " + std::string(address) + ")";
}

}  // namespace orvel
