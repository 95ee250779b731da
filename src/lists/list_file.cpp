#include "lists/list_file.hpp"

#include <filesystem>
#include <system_error>

namespace orvel {
namespace fs = std::filesystem;

StringList ParseListText(std::string_view bytes) {
    // Lists were C strings in their first life: a NUL ends the text.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return SplitLines(bytes);
}

std::string ListText(const StringList& entries) { return JoinLines(entries); }

bool ReadListFile(const std::string& path, StringList& out, FileError* error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    out = ParseListText(bytes);
    return true;
}

bool WriteListFile(const std::string& path, const StringList& entries) {
    return WriteFileAtomically(path, ListText(entries));
}

std::string ResolveListFile(const std::string& folder, std::string_view name) {
    std::error_code ec;
    const std::string exact = folder + std::string(name);
    if (fs::exists(exact, ec)) return exact;
    // Several spellings side by side: take the smallest, so every start picks the same one.
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (EqualsNoCase(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found.empty() ? exact : folder + found;
}

}  // namespace orvel
