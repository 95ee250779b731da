// A vector filter of the positions where one of a few patterns may begin.
//
// The patterns are put in eight buckets (or sixteen, in two banks). For each
// of their first bytes (up to three), two tables tell which buckets hold a
// byte with a given low and high half; one shuffle per table looks up
// sixteen text bytes at once, and a position stays a candidate when some
// bucket accepts all its first bytes. The answer errs only on the side of
// candidates: the caller verifies each. A set of a few hundred patterns is
// filtered in about two instructions a byte, where a byte-by-byte filter
// needs eight or more.
//
// Bytes are compared with A-Z and a-z alike, all others as they are: the
// patterns are given upper-cased, as the matcher compares them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvel {

class PrefixFilter {
  public:
    // Beyond this many patterns the buckets hold too many each to filter well.
    static constexpr std::size_t kMaxPatterns = 256;
    static constexpr std::size_t kBlock = 64;  // positions per mask

    // Empty when the processor has no byte shuffles (SSSE3), when there are
    // too many patterns or none, or when the patterns' first bytes are so
    // varied that the filter would let too many positions through (see
    // PrintableShare). Patterns must not be empty.
    static std::optional<PrefixFilter> Make(std::span<const std::string* const> patterns);
    // Whether this processor can run the filter at all.
    static bool Available();
    // Banks of eight buckets the filter reads: 1 or 2.
    std::size_t Banks() const { return banks_; }

    // Calls on_candidate(i) for every position i of the text, in rising
    // order, where a pattern may begin; stops when it returns true, and
    // answers whether it did.
    template <typename OnCandidate>
    bool Candidates(std::string_view text, OnCandidate&& on_candidate) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t n = text.size();
        std::size_t base = 0;
        // Whole blocks while the bytes each one reads lie within the text.
        for (; base + kBlock + kMaxPrefix - 1 <= n; base += kBlock)
            if (Report(base, BlockMask(bytes + base), on_candidate)) return true;
        // The rest from a copy padded with zeros: nothing is read past the
        // text, and candidates past its end are dropped.
        for (; base < n; base += kBlock) {
            std::array<unsigned char, kBlock + kMaxPrefix> tail{};
            const std::size_t left = n - base;
            std::memcpy(tail.data(), bytes + base, left < tail.size() ? left : tail.size());
            uint64_t mask = BlockMask(tail.data());
            if (left < kBlock) mask &= (uint64_t{1} << left) - 1;
            if (Report(base, mask, on_candidate)) return true;
        }
        return false;
    }

    static constexpr std::size_t kMaxPrefix = 3;
    // Per prefix byte k: [2k] by low half, [2k + 1] by high half, each the
    // buckets (bits) that accept a byte with that half.
    using Tables = std::array<std::array<uint8_t, 16>, 2 * kMaxPrefix>;

  private:
    static constexpr std::size_t kMaxBanks = 2;
    // Beyond this share, the positions let through cost more than the filter saves.
    static constexpr double kMostPrintableShare = 0.05;
    PrefixFilter() = default;
    void Fill(std::span<const std::string_view> prefixes);
    double PrintableShare() const;
    // Bit j set when a pattern may begin at p[j]; reads p[0 .. kBlock + kMaxPrefix - 1).
    uint64_t BlockMask(const unsigned char* p) const;

    template <typename OnCandidate>
    static bool Report(std::size_t base, uint64_t mask, OnCandidate& on_candidate) {
        for (; mask; mask &= mask - 1)
            if (on_candidate(base + static_cast<std::size_t>(std::countr_zero(mask)))) return true;
        return false;
    }

    std::size_t prefix_ = 0;  // bytes looked at: the shortest pattern's length, at most 3
    std::size_t banks_ = 1;   // of eight buckets each
    alignas(16) std::array<Tables, kMaxBanks> banks_tables_{};
};

}  // namespace orvel
