// vCard contacts (versions 2.1, 3.0 and 4.0): the name and e-mail
// addresses of each card of a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace orvel {

struct VCardContact {
    std::string fullName;  // FN, else the given and family names of N
    StringList emails;     // every EMAIL, in card order
};

// The cards of a text, in order. Folded lines are joined, the escapes of
// the values resolved; text bytes are kept as they are (UTF-8 stays UTF-8).
// A text without BEGIN:VCARD gives no contact.
std::vector<VCardContact> ParseVCards(std::string_view text);

}  // namespace orvel
