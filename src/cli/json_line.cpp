/*
 * Builds one JSON object by appending straight to the caller's string. The constructor writes the
 * opening brace, each member call writes its key through Key and then its value, and End closes
 * every object still open. The stack first_ holds one flag per open object, so Key knows whether a
 * comma must come first; BeginObject pushes a flag and EndObject pops one, so the calls must nest.
 * Text values go through String, which escapes them byte by byte and writes bytes from 0x80 up as
 * two-byte UTF-8.
 */
#include "cli/json_line.hpp"

#include <array>
#include <charconv>
#include <iterator>

namespace orvel::cli {

JsonLine::JsonLine(std::string& out) : out_(out) {
    out_ += '{';
    first_.push_back(true);
}

// Keys are this program's own names, plain ASCII: nothing in them to escape.
void JsonLine::Key(std::string_view key) {
    // Only the first member of the innermost open object goes without a leading comma.
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    out_ += '"';
    out_ += key;
    out_ += "\":";
}

// Each byte is the character of the same number, written in UTF-8; quotes,
// backslashes and control characters escaped as dump() escapes them.
void JsonLine::String(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    // Runs of printable ASCII, most of any text, are copied whole.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (unsigned b = 0x20; b < 0x80; ++b) plain[b] = b != '"' && b != '\\';
        return plain;
    }();
    // Bytes from 0x20 to 0x7F are plain, except the quote and the backslash; every byte from 0x80
    // up is not.
    auto plain = [](char c) { return kPlain[static_cast<unsigned char>(c)]; };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (plain(bytes[i])) {
            std::size_t end = i + 1;
            while (end < bytes.size() && plain(bytes[end])) ++end;
            out_.append(bytes.data() + i, end - i);
            // The loop's ++i then lands on `end`: for "ab\n", bytes 0 and 1 are copied in one
            // append, and i becomes 2 for the newline.
            i = end - 1;
            continue;
        }
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (b < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[b >> 4];
                    out_ += kHex[b & 0xF];
                } else {
                    // Only bytes from 0x80 up reach here: 0xE9 becomes 0xC3 0xA9.
                    AppendLatin1Utf8(out_, b);
                }
        }
    }
    out_ += '"';
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view bytes) {
    Key(key);
    String(bytes);
    return *this;
}

namespace {

// Digits written straight into the line, with no string of their own.
template <typename Integer>
void AppendDecimal(std::string& out, Integer value) {
    // 24 chars hold any 64-bit value, signed or not (at most 20 characters), so to_chars never
    // runs out of room here.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

}  // namespace

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
    Key(key);
    AppendDecimal(out_, value);
    return *this;
}

JsonLine& JsonLine::Unsigned(std::string_view key, uint64_t value) {
    Key(key);
    AppendDecimal(out_, value);
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::BeginObject(std::string_view key) {
    Key(key);
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonLine& JsonLine::EndObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

// This also closes the object the constructor opened, leaving first_ empty.
void JsonLine::End() {
    while (!first_.empty()) EndObject();
}

}  // namespace orvel::cli
