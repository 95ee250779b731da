// The byte decoders of the mail subsystem: base64, uuencode and
// quoted-printable. They work in memory; nothing touches the disk.
#pragma once

#include <string>
#include <string_view>

#include "common/text.hpp"

namespace orvel {

// Base64 that never fails: CR and LF are skipped, "=" is padding, any other
// character outside the alphabet counts as 255 and so yields garbage for its
// group instead of an error (spam is full of broken base64, and a broken
// group must not cost us the rest of the part). Characters are consumed four
// at a time; a group whose first character is "=" writes nothing, a "=" in
// third place writes one byte, in fourth place two.
class Base64Decoder {
  public:
    void Write(std::string_view chunk);
    // Bytes decoded so far; an unfinished group (fewer than four characters)
    // is dropped.
    const std::string& Output() const { return out_; }
    std::string Take() { return std::move(out_); }

  private:
    unsigned char group_[4] = {};
    int have_ = 0;
    std::string out_;
};

std::string Base64Decode(std::string_view text);

// Decodes uuencoded lines. The first line is the "begin" line and is skipped;
// decoding stops after the last line or before a line that is "end" or a
// single grave accent. Throws std::runtime_error("Oops...") on a character
// outside the uuencode alphabet.
std::string UUDecode(const StringList& lines);

// Quoted-printable as mail headers and bodies use it here: "_" is a blank,
// "=" + CR/LF is a soft break, "=XX" a byte ("@" when XX is not hex).
std::string QPDecode(std::string_view text);

}  // namespace orvel
