// How the last check and the deletions after it went, for callers that must
// say so (orvel-check's exit status); the windows show the progress texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace orvel {

// How one queued account fared.
struct AccountVisit {
    enum class Result {
        NotVisited,  // the check ended before it ("Cancel All", no server given)
        Checked,     // its whole mailbox was read
        Failed,      // connect, login or fetch failed
        Cancelled,   // "Skip One" or "Cancel All" stopped it
    };
    int account = -1;
    std::string address;
    Result result = Result::NotVisited;
    std::string reason;  // why it was not checked, e.g. "login failed: [AUTH] ..."
};

// What went wrong since the last check began, in the check and in the
// deletion passes after it.
struct CheckOutcome {
    std::vector<AccountVisit> visits;  // one per queue row, in queue order
    // Accounts a deletion pass could not reach (their marked messages stay).
    std::vector<AccountVisit> deletionFailures;
    StringList filesNotWritten;  // paths of files that could not be written, each once

    void FileNotWritten(const std::string& path) {
        if (std::find(filesNotWritten.begin(), filesNotWritten.end(), path) ==
            filesNotWritten.end())
            filesNotWritten.push_back(path);
    }
};

}  // namespace orvel
