// The per-character shift that hides the built-in dictionaries in the program
// file. One definition serves both the build tool that scrambles the clear
// word lists and the loader that unscrambles them, so the two can never drift.
//
// A line's character at position j (counted from 1 in a one-byte counter) is
// stored shifted; the clear character is the stored one plus Shift(j), modulo
// 256:
//   j = 1, 5, 7   kFirst - j        j = 3, 9   kThird + j
//   j = 2, 6      kSecond - j       j = 4, 8   kFourth + j
//   j = 0 and j >= 10: kFifth
// Only the first (line length mod 256) characters of a line are processed, so
// the tool refuses lines of 256 characters or more. The constants keep every
// shift between 1 and 18, so printable text never turns into a NUL, CR or LF,
// which would break the stored lines apart; the tool checks it all the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel::scramble {

inline constexpr int kFirst = 19;
inline constexpr int kSecond = 17;
inline constexpr int kThird = 5;
inline constexpr int kFourth = 9;
inline constexpr int kFifth = 11;

constexpr int Shift(std::uint8_t j) {
    switch (j) {
        case 1:
        case 5:
        case 7:
            return kFirst - j;
        case 2:
        case 6:
            return kSecond - j;
        case 3:
        case 9:
            return kThird + j;
        case 4:
        case 8:
            return kFourth + j;
        default:
            return kFifth;
    }
}

// Stored line -> clear line.
inline std::string Unscramble(std::string_view stored) {
    const std::size_t n = stored.size() % 256;
    std::string clear;
    clear.reserve(n);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ++j;  // wraps like the one-byte counter it stands for
        clear += static_cast<char>(static_cast<std::uint8_t>(stored[i]) + Shift(j));
    }
    return clear;
}

// Clear line -> stored line (inverse of Unscramble for lines under 256 characters).
inline std::string Scramble(std::string_view clear) {
    std::string stored;
    stored.reserve(clear.size());
    std::uint8_t j = 0;
    for (char c : clear) {
        ++j;
        stored += static_cast<char>(static_cast<std::uint8_t>(c) - Shift(j));
    }
    return stored;
}

}  // namespace orvel::scramble
