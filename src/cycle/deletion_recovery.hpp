// What the start of the program settles before anything else reads the
// deletion log or the quarantine: deletions an earlier run left half done,
// and the temporaries of writes a kill cut short.
#pragma once

#include <string>

#include "common/text.hpp"

namespace orvel {

// Settles the deletion journals of the program folder that need no server
// (see deletion_journal.hpp), saving the log when lines were added, and
// removes the stray "*.tmp-XXXXXX" files of the program folder and the
// quarantine. Journals still waiting for the server's word stay for the next
// deletion pass on their account. Returns what the user should be told
// (nothing when there was nothing to settle). Both folders end with "/".
StringList SettleInterruptedDeletions(const std::string& appPath,
                                      const std::string& quarantineFolder);

}  // namespace orvel
