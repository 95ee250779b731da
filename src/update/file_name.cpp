/*
 * Checks the names an update server gives: whether one is a single plain file name inside the
 * program folder, and whether it is one of the program's own executables.
 */
#include "update/file_name.hpp"

namespace orvel::update {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) return false;
    }
    return name != ".";
}

bool IsOwnExecutable(std::string_view name) {
    return name == "orvel" || name == "OrvelUp" || name == "OrvelWiz";
}

}  // namespace orvel::update
