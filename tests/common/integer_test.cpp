/*
 * Tests ParseInteger, which accepts a text only when all of it is one number in the given
 * IntegerFormat and that number fits the requested type; otherwise it gives an empty optional. The
 * table parses into int64_t and compares printed forms, and the second test probes the limits of
 * narrower and unsigned types.
 */
#include "common/integer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orvel {
namespace {

// The default fields allow a leading minus but neither a plus nor a hex prefix, as the "-12" and
// "+12" rows show.
constexpr IntegerFormat kDecimal{};
constexpr IntegerFormat kSigned{.minus = true, .plus = true};
constexpr IntegerFormat kDigitsOnly{.minus = false};
// Hexadecimal only after a 0x or 0X prefix: "1F" alone fails, and a sign is not allowed before or
// after the prefix.
constexpr IntegerFormat kDword{.minus = true, .hex_prefix = true};
// Base-16 digits in either case with no prefix; "FFFFFFFF" fits in int64_t.
constexpr IntegerFormat kHexDigits{.minus = false, .base = 16};

// Comparing printed strings shows a failed parse as "none" on both sides of a failing check.
std::string Shown(std::optional<std::int64_t> n) { return n ? std::to_string(*n) : "none"; }

TEST(ParseInteger, WholeTextIsTheNumberInItsFormat) {
    struct Case {
        const char* text;
        IntegerFormat format;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"0", kDecimal, 0},
        {"007", kDecimal, 7},
        {"-12", kDecimal, -12},
        {"-0", kDecimal, 0},
        {"+12", kDecimal, std::nullopt},  // a plus only where the field allows it
        {"+12", kSigned, 12},
        {"-12", kSigned, -12},
        {"+-12", kSigned, std::nullopt},  // one sign at most
        {"--12", kSigned, std::nullopt},
        {"-12", kDigitsOnly, std::nullopt},
        {"", kDecimal, std::nullopt},
        {"-", kDecimal, std::nullopt},
        {"+", kSigned, std::nullopt},
        {" 12", kDecimal, std::nullopt},  // blanks are the caller's to trim
        {"12 ", kDecimal, std::nullopt},
        {"12x", kDecimal, std::nullopt},
        {"1e3", kDecimal, std::nullopt},
        {"1.0", kDecimal, std::nullopt},
        {"\xef\xbc\x91", kDecimal, std::nullopt},  // a full-width digit is not a digit
        {"9223372036854775807", kDecimal, INT64_MAX},
        {"-9223372036854775808", kDecimal, INT64_MIN},
        {"9223372036854775808", kDecimal, std::nullopt},
        {"99999999999999999999999", kDecimal, std::nullopt},
        {"0x1F", kDword, 31},
        {"0XfF", kDword, 255},
        {"0x", kDword, std::nullopt},    // the prefix alone is "0" and an "x"
        {"0x-1", kDword, std::nullopt},  // a hexadecimal number has no sign
        {"-0x1", kDword, std::nullopt},
        {"0x1G", kDword, std::nullopt},
        {"0x1F", kDecimal, std::nullopt},  // hexadecimal only where the field allows it
        {"1F", kDword, std::nullopt},
        {"1f", kHexDigits, 31},
        {"FFFFFFFF", kHexDigits, 0xFFFFFFFF},
        {"-1", kHexDigits, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(ParseInteger<std::int64_t>(c.text, c.format)), Shown(c.expected))
            << '"' << c.text << '"';
}

TEST(ParseInteger, FitsTheRequestedType) {
    EXPECT_EQ(ParseInteger<std::int32_t>("2147483647"), INT32_MAX);
    EXPECT_EQ(ParseInteger<std::int32_t>("-2147483648"), INT32_MIN);
    // One past either int32 limit fails instead of wrapping around.
    EXPECT_EQ(ParseInteger<std::int32_t>("2147483648"), std::nullopt);
    EXPECT_EQ(ParseInteger<std::int32_t>("-2147483649"), std::nullopt);
    EXPECT_EQ(ParseInteger<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(ParseInteger<std::uint64_t>("18446744073709551616"), std::nullopt);
    EXPECT_EQ(ParseInteger<std::uint32_t>("-1"), std::nullopt);
    // A minus is accepted for an unsigned type only when the value is zero; "-1" fails.
    EXPECT_EQ(ParseInteger<std::uint32_t>("-0"), 0u);
    EXPECT_EQ(ParseInteger<std::uint16_t>("65536"), std::nullopt);
}

}  // namespace
}  // namespace orvel
