// Reading header fields out of a message's (or a MIME entity's) lines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace orvel {

// The first header line that begins with `name` (A-Z case ignored), with its
// continuation lines trimmed and glued on without a separator. Leading empty
// lines are skipped; the search ends at the next empty line. nullopt when
// the header is absent.
std::optional<std::string> FindHeader(std::string_view name, const StringList& lines);

// The same search, for many names in one block of lines: the header lines
// are grouped by their first letter once, and each search reads only the
// lines of its name's letter. The lines must outlive the index.
class HeaderIndex {
  public:
    explicit HeaderIndex(const StringList& lines);
    // Exactly what FindHeader(name, lines) gives.
    std::optional<std::string> Find(std::string_view name) const;

  private:
    const StringList& lines_;
    std::array<uint32_t, 257> begin_{};  // by first letter (a-z folded): order_[begin_[c] ..
    std::vector<uint32_t> order_;        //   begin_[c + 1]), the lines in their order
};

// What follows the first occurrence of `name` in `line`, trimmed and cut at
// its first semicolon. Empty when `name` does not occur. Also reads the
// parameters of a header line ("NAME", "FILENAME", "BOUNDARY").
std::string HeaderValue(std::string_view name, std::string_view line);

// Decodes "=?charset?Q?...?=" and "=?charset?B?...?=" words in place. The
// charset is ignored: the octets go into the text as they are. Words with
// another letter vanish; an unfinished word stops the decoding there.
std::string DecodeEncodedWords(std::string_view text);

// An address list as `"display name" <mailbox>` items joined by ", ".
std::string NormalizeAddressList(std::string_view text);
std::string DisplayNamePart(std::string_view item);
std::string AddressPart(std::string_view item);

}  // namespace orvel
