// What a POP3 TOP gives of a message: its header lines, the empty line after
// them and the first lines of the body.
#pragma once

#include <cstddef>

#include "common/text.hpp"

namespace orvel {

StringList TopOfMessage(const StringList& lines, std::size_t bodyLines);

}  // namespace orvel
