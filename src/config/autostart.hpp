// "Start Orvel together with Windows" on a Linux desktop: an XDG autostart
// entry. The exit writes it while the option is ticked and the next start
// removes it, so the program comes back at the next log-in only when it was
// closed normally, as a run-once entry behaves.
#pragma once

#include <string>

namespace orvel::config {

// $XDG_CONFIG_HOME/autostart/orvel.desktop (~/.config when unset).
std::string AutostartEntryPath();
// Writes the entry starting `program` (default: orvel beside the running
// executable). False when it cannot be written.
bool WriteAutostartEntry(const std::string& program = {});
// Removes the entry; true when none is left.
bool RemoveAutostartEntry();

}  // namespace orvel::config
