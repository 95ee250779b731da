#include "analysis/prefix_filter.hpp"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEL_PREFIX_FILTER 1
#endif

namespace orvel {

namespace {

constexpr std::size_t kBuckets = 8;  // the bits of a table byte

#ifdef ORVEL_PREFIX_FILTER

bool ProcessorShuffles() { return __builtin_cpu_supports("ssse3"); }

// The candidates among 64 positions, for patterns' first `Length` bytes.
template <std::size_t Length>
__attribute__((target("ssse3"))) uint64_t ShuffleMask(const PrefixFilter::Tables& tables,
                                                      const unsigned char* p) {
    const __m128i halves = _mm_set1_epi8(0x0F);
    __m128i low[Length], high[Length];
    for (std::size_t k = 0; k < Length; ++k) {
        low[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(tables[2 * k].data()));
        high[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(tables[2 * k + 1].data()));
    }
    uint64_t mask = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        __m128i buckets = _mm_set1_epi8(-1);
        for (std::size_t k = 0; k < Length; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j + k));
            const __m128i by_low = _mm_shuffle_epi8(low[k], _mm_and_si128(v, halves));
            const __m128i by_high =
                _mm_shuffle_epi8(high[k], _mm_and_si128(_mm_srli_epi16(v, 4), halves));
            buckets = _mm_and_si128(buckets, _mm_and_si128(by_low, by_high));
        }
        const auto none =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(buckets, _mm_setzero_si128())));
        mask |= static_cast<uint64_t>(~none & 0xFFFFu) << (16 * j);
    }
    return mask;
}

#else

bool ProcessorShuffles() { return false; }

#endif

}  // namespace

bool PrefixFilter::Available() {
    static const bool available = ProcessorShuffles();  // the processor does not change
    return available;
}

std::optional<PrefixFilter> PrefixFilter::Make(std::span<const std::string* const> patterns) {
    if (patterns.empty() || patterns.size() > kMaxPatterns || !Available()) return {};
    std::size_t shortest = kMaxPrefix;
    for (const std::string* p : patterns) shortest = std::min(shortest, p->size());
    if (shortest == 0) return {};
    std::vector<std::string_view> prefixes;
    for (const std::string* p : patterns) prefixes.emplace_back(p->data(), shortest);
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    // A second bank of buckets doubles the filter's work and halves what
    // each bucket holds: worth it only where one bank would let too much by.
    for (std::size_t banks = 1; banks <= kMaxBanks; ++banks) {
        PrefixFilter filter;
        filter.prefix_ = shortest;
        filter.banks_ = banks;
        filter.Fill(prefixes);
        if (filter.PrintableShare() <= kMostPrintableShare) return filter;
    }
    return {};
}

// Neighbours in byte order share their first bytes, so buckets of them keep
// their tables narrow.
void PrefixFilter::Fill(std::span<const std::string_view> prefixes) {
    const std::size_t buckets = banks_ * kBuckets;
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        const std::size_t bucket = i * buckets / prefixes.size();
        Tables& tables = banks_tables_[bucket / kBuckets];
        const auto bit = static_cast<uint8_t>(1u << (bucket % kBuckets));
        for (std::size_t k = 0; k < prefix_; ++k) {
            const auto c = static_cast<unsigned char>(prefixes[i][k]);
            auto accept = [&](unsigned char b) {
                tables[2 * k][b & 0x0F] |= bit;
                tables[2 * k + 1][b >> 4] |= bit;
            };
            accept(c);
            if (c >= 'A' && c <= 'Z') accept(static_cast<unsigned char>(c - 'A' + 'a'));
        }
    }
}

// The share of positions in a text of printable ASCII, every byte as likely,
// that some bucket lets through. Mail runs to letters more than that, and
// lets through two to four times as many; a walk from each costs several
// times what the filter saves a byte.
double PrefixFilter::PrintableShare() const {
    double share = 0;
    for (std::size_t bank = 0; bank < banks_; ++bank) {
        const Tables& tables = banks_tables_[bank];
        for (std::size_t b = 0; b < kBuckets; ++b) {
            double all = 1;
            for (std::size_t k = 0; k < prefix_; ++k) {
                int accepted = 0;
                for (unsigned c = 0x20; c < 0x7F; ++c)
                    accepted += ((tables[2 * k][c & 0x0F] & tables[2 * k + 1][c >> 4]) >> b) & 1;
                all *= accepted / 95.0;
            }
            share += all;
        }
    }
    return share;
}

uint64_t PrefixFilter::BlockMask(const unsigned char* p) const {
#ifdef ORVEL_PREFIX_FILTER
    uint64_t mask = 0;
    for (std::size_t bank = 0; bank < banks_; ++bank) {
        const Tables& tables = banks_tables_[bank];
        switch (prefix_) {
            case 1:
                mask |= ShuffleMask<1>(tables, p);
                break;
            case 2:
                mask |= ShuffleMask<2>(tables, p);
                break;
            default:
                mask |= ShuffleMask<3>(tables, p);
                break;
        }
    }
    return mask;
#else
    (void)p;
    return ~uint64_t{0};  // never made here: every position a candidate
#endif
}

}  // namespace orvel
