// The installed applications that handle `mailto:` links, found in the
// desktop entries of the XDG application folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace orvel {

// One application that can be offered as an e-mail client.
struct MailtoApplication {
    std::string id;           // desktop file id ("org.example.Mail.desktop")
    std::string name;         // its Name
    std::string commandLine;  // Exec without field codes, the program in double quotes
};

// The application folders, most important first: $XDG_DATA_HOME/applications
// (default ~/.local/share/applications), then each folder of $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share) with "/applications". Each ends with "/".
StringList ApplicationFolders();

// The `Exec` value of a desktop entry as a command line: the escapes of the
// value resolved, field codes (%u, %F, ...) removed, "%%" made "%", the
// program in double quotes and each argument quoted where it needs it.
// Empty when the value names no program.
std::string CommandLineFromExec(std::string_view exec);

// Reads one desktop entry's text. Returns false when it is not a shown
// application whose MimeType lists x-scheme-handler/mailto, or has no Exec.
bool ReadMailtoApplication(std::string_view text, MailtoApplication& out);

// The mailto: handlers of `folders` (see ApplicationFolders), ordered by
// name without regard to A-Z case. A desktop file id found in an earlier
// folder hides the same id in later ones, also when the earlier one is no
// mailto: handler or is Hidden.
std::vector<MailtoApplication> FindMailtoApplications(const StringList& folders);

}  // namespace orvel
