// Where Orvel Guard keeps its files.
//
// Program folder (data files, lists, deletion log): $ORVEL_HOME when set;
// else the executable's own folder when it holds the data files (build tree,
// portable copy); else ~/.local/share/orvel/, filled on first use from the
// installed defaults. It always ends with "/".
#pragma once

#include <string>

namespace orvel {

// The program folder, ending with "/".
std::string GetAppPath();
// Folder of the running executable, ending with "/".
std::string ExecutableFolder();
// The settings store file: $ORVEL_STORE, else ~/.config/orvel/store.sqlite.
std::string StorePath();
// The user's documents folder (XDG), ending with "/".
std::string DocumentsFolder();
// The quarantine folder: documents folder + "My Quarantined Email/".
std::string QuarantineFolder();
// $HOME, or the passwd entry's home when unset.
std::string HomeFolder();
// Creates a folder and its missing parents, each private to the user (0700);
// a folder that exists keeps its mode. True when it exists afterwards.
bool MakeFolders(const std::string& path);

}  // namespace orvel
