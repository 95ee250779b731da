/*
 * Each byte becomes one UTF-8 character; the reserve allows for one byte in eight taking a second
 * byte.
 */
#include "cli/json_text.hpp"

#include "cli/json_line.hpp"

namespace orvel::cli {

std::string BytesAsLatin1Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) AppendLatin1Utf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace orvel::cli
