/*
 * Reads the sign and magnitude of a whole number from text. ReadIntegerText chooses the base from
 * the format or a 0x prefix and strips an allowed sign. It passes the rest to ReadDigits, which
 * rejects empty text, characters that are not digits of the base, and values past 64 bits.
 */
#include "common/integer.hpp"

namespace orvel {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above any base, so every other character fails the d >= base test.
    return 99;
}

std::optional<std::uint64_t> ReadDigits(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    const auto radix = static_cast<std::uint64_t>(base);
    std::uint64_t n = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        if (d >= base) return std::nullopt;
        // n * radix + d fits exactly when n <= (max - d) / radix, which is tested before
        // multiplying so nothing wraps.
        if (n > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(d)) / radix)
            return std::nullopt;
        n = n * radix + static_cast<std::uint64_t>(d);
    }
    return n;
}

}  // namespace

std::optional<IntegerText> ReadIntegerText(std::string_view text, IntegerFormat format) {
    // "0x" alone is too short to count as a prefix; it is then read as decimal and fails on the
    // 'x'.
    if (format.hex_prefix && text.size() > 2 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
        const std::optional<std::uint64_t> n = ReadDigits(text.substr(2), 16);
        if (!n) return std::nullopt;
        return IntegerText{false, *n};
    }
    IntegerText result;
    // A sign is taken only when the format allows it; "-0x1" then fails, since "0x1" is not
    // decimal.
    if (!text.empty() && ((text[0] == '-' && format.minus) || (text[0] == '+' && format.plus))) {
        result.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::optional<std::uint64_t> n = ReadDigits(text, format.base);
    if (!n) return std::nullopt;
    result.magnitude = *n;
    return result;
}

}  // namespace orvel
