// A saved message as the POP3 client would have fetched it: the header
// lines, the empty line after them and the first body lines (TOP), with the
// size the server would list for the whole message.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/surveillance_level.hpp"
#include "common/text.hpp"

namespace orvel {

struct FetchedMessage {
    StringList lines;  // headers, the empty line, at most `body_lines` body lines
    int64_t size = 0;  // the whole message in octets, every line end counted as CR LF
};

// `text` is the whole file; its lines end with CR LF, LF or CR.
FetchedMessage FetchLikeTop(std::string_view text, std::size_t body_lines);
// Body lines fetched at a surveillance level: High 128, Medium 32, Low 4.
std::size_t TopLinesForLevel(SurveillanceLevel level);

}  // namespace orvel
