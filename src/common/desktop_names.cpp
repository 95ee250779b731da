#include "common/desktop_names.hpp"

#include <array>
#include <utility>

namespace orvel {

namespace {

// Whole phrases, so that the sentence around them still reads; longer
// phrases first where one contains another. Names such as "Windows-1252"
// (a charset) are not services and stay.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNames{{
    {"together with Windows", "together with the desktop session"},
    {"Start with Windows", "Start with the desktop session"},
    {"in Windows Registry", "in its settings store"},
    {"your Windows registry", "the settings store"},
    {"Windows Registry", "the settings store"},
    {"Windows registry", "the settings store"},
    {"Windows Address Book", "vCard address books"},
}};

}  // namespace

std::string ForThisDesktop(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [windows, here] : kNames) {
            if (text.substr(i, windows.size()) == windows) {
                out += here;
                i += windows.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace orvel
