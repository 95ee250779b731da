// The copies of messages handed to the mail client ("OPEN"): each a fresh
// file, the user's alone, in a folder of the user's alone, and gone at the
// next start, since the mail client may read a copy long after it was
// handed over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/safe_file.hpp"

namespace orvel {

// $XDG_RUNTIME_DIR + "/orvel-mail-copies/"; without a runtime folder
// $XDG_CACHE_HOME (else ~/.cache) + "/orvel/mail-copies/".
std::string MailCopyFolder();

// Writes one copy into `folder` (created 0700 when missing; refused when it
// is not a folder of this user's, or others may enter it). Returns the
// copy's path, or nothing (and no file).
std::optional<std::string> WriteMailCopy(const std::string& folder, std::string_view bytes,
                                         const ByteWriter& writer = {});

// Removes the copies an earlier run left in `folder`; returns their count.
int RemoveMailCopies(const std::string& folder);

}  // namespace orvel
