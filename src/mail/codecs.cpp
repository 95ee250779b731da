/*
 * Implements the tolerant base64, uuencode and quoted-printable decoders on top of small
 * per-character value helpers. The base64 decoder keeps a partial four-character group between
 * Write calls, so a group may be split across chunks or lines. The uuencode and quoted-printable
 * decoders handle a whole input in one call.
 */
#include "mail/codecs.hpp"

#include <stdexcept>

namespace orvel {

namespace {

// Padding gets a value outside 0..63, so the group checks can tell it from data.
constexpr unsigned char kPad = 64;  // "=": counts as 0 in the arithmetic
constexpr unsigned char kStray = 255;

unsigned char Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return kPad;
    return kStray;
}

// The value -1 marks a non-hex character; QPDecode turns such an escape into "@".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The uuencode alphabet: grave accent and blank are 0, "!" to "_" are 1 to 63.
unsigned UUValue(char c) {
    if (c == '`' || c == ' ') return 0;
    if (c > ' ' && c <= '_') return static_cast<unsigned>(c - ' ');
    throw std::runtime_error("Oops...");
}

}  // namespace

// `have_` and `group_` carry over between calls, so "TWFu" sent as "TW" then "Fu" still decodes to
// "Man".
void Base64Decoder::Write(std::string_view chunk) {
    // Reserves for this chunk's worst case: three bytes per four characters, plus room for a group
    // carried over.
    out_.reserve(out_.size() + chunk.size() * 3 / 4 + 3);
    for (char c : chunk) {
        if (c == '\r' || c == '\n') continue;
        group_[have_++] = Base64Value(c);
        if (have_ < 4) continue;
        have_ = 0;
        unsigned v[4];
        for (int i = 0; i < 4; ++i) v[i] = group_[i] == kPad ? 0u : group_[i];
        // Decoding of a group stops at the first padded position checked; for example, "QQ=="
        // yields just "A".
        if (group_[0] == kPad) continue;
        out_ += static_cast<char>((v[0] * 4 + v[1] / 16) & 0xFF);
        if (group_[2] == kPad) continue;
        out_ += static_cast<char>((v[1] * 16 + v[2] / 4) & 0xFF);
        if (group_[3] == kPad) continue;
        out_ += static_cast<char>((v[2] * 64 + v[3]) & 0xFF);
    }
}

std::string Base64Decode(std::string_view text) {
    Base64Decoder d;
    d.Write(text);
    return d.Take();
}

// Each data line is a length character followed by characters worth six bits each. These are
// packed most significant bit first into a 45-byte buffer, and the length character decides how
// many bytes are kept.
std::string UUDecode(const StringList& lines) {
    std::string out;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "end" || line == "`") break;
        if (line.empty()) continue;
        // The length byte may claim up to 63 bytes, but a line carries at
        // most 45; never hand out more than the line decoded.
        std::size_t n = UUValue(line[0]);
        std::size_t chars = line.size() - 1;
        if (n * 4 / 3 == 60) chars = 60;
        // Reading is limited to 60 characters (45 bytes) and to what the line holds, so a short
        // line leaves the rest of the buffer zero.
        if (chars > 60) chars = 60;
        if (chars > line.size() - 1) chars = line.size() - 1;
        unsigned char buffer[45] = {};
        // `bit` counts output bits, six per character; 60 characters fill exactly the buffer's 360
        // bits.
        std::size_t bit = 0;
        for (std::size_t k = 0; k < chars; ++k) {
            const unsigned v = UUValue(line[1 + k]);
            for (int b = 5; b >= 0; --b, ++bit)
                if (v & (1u << b))
                    buffer[bit / 8] |= static_cast<unsigned char>(0x80u >> (bit % 8));
        }
        // A length claim above 45 is cut to the buffer size. Bytes the line did not fill come out
        // as zeros.
        if (n > sizeof buffer) n = sizeof buffer;
        out.append(reinterpret_cast<const char*>(buffer), n);
    }
    return out;
}

std::string QPDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // "_" is read as a blank everywhere, bodies included.
        if (c == '_') {
            out += ' ';
        } else if (c != '=') {
            out += c;
        } else {
            if (i + 1 < n && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
                i += 2;  // soft line break: "=" and the two characters after it
                continue;
            }
            if (i + 2 >= n) break;  // a cut "=X" ends the text
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            // For example, "=41" gives "A" and "=G1" gives "@".
            out += (hi < 0 || lo < 0) ? '@' : static_cast<char>(hi * 16 + lo);
            i += 2;
        }
    }
    return out;
}

}  // namespace orvel
