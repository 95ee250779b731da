// Where the desktop's mail client (Thunderbird) keeps its profiles: the
// folders that hold a profiles.ini, and the profile folders each one names.
// The address books and the setup wizard's account import both read them.
#pragma once

#include <string>

#include "common/text.hpp"

namespace orvel {

// The user's folders that may hold a profiles.ini: Thunderbird's own, its
// snap's and its flatpak's.
StringList MailClientFolders();

// The profile folders the profiles.ini files of `folders` name, in file
// order; a profile reached twice (a link, two folders naming it) once.
StringList MailClientProfiles(const StringList& folders);

}  // namespace orvel
