// Whole numbers read from text: settings, command arguments, server replies.
//
// Every number this program reads goes through ParseInteger, so "what counts
// as a number" has one definition. The whole text must be the number: no
// blanks, no trailing bytes, at least one digit, no overflow. The format
// says which signs and bases the caller's field allows.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace orvel {

struct IntegerFormat {
    bool minus = true;        // "-12" (and "-0") is a number
    bool plus = false;        // "+12" is a number
    bool hex_prefix = false;  // "0x1F" or "0X1F" is hexadecimal, and then has no sign
    int base = 10;            // 10 or 16 for the digits without a prefix
};

// The sign and size of a number, before it is fitted to a type.
struct IntegerText {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Nullopt when `text` is not a number in `format` or does not fit 64 bits.
std::optional<IntegerText> ReadIntegerText(std::string_view text, IntegerFormat format = {});

// The number in `text` when it is one and fits T; nullopt otherwise. "-0"
// fits an unsigned type when the format allows a minus.
template <std::integral T>
std::optional<T> ParseInteger(std::string_view text, IntegerFormat format = {}) {
    const std::optional<IntegerText> n = ReadIntegerText(text, format);
    if (!n) return std::nullopt;
    using Limits = std::numeric_limits<T>;
    if (!n->negative) {
        if (n->magnitude > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
        return static_cast<T>(n->magnitude);
    }
    if (n->magnitude == 0) return T{0};
    if constexpr (std::is_unsigned_v<T>) {
        return std::nullopt;
    } else {
        // |min| is max + 1; built without overflowing either type.
        const std::uint64_t most = static_cast<std::uint64_t>(Limits::max()) + 1;
        if (n->magnitude > most) return std::nullopt;
        return static_cast<T>(-static_cast<T>(n->magnitude - 1) - 1);
    }
}

}  // namespace orvel
