/*
 * Wraps Hyperscan behind LiteralScanner where the library is built in, and gives a stub otherwise.
 * Compile builds one caseless, vectored database of all the literals with its working space. Scan
 * hands a list of blocks to it as one stream and turns each match into a call of the caller's
 * function, whose true ends the scan. Without the library Compile answers null, so no scanner
 * exists to scan.
 */
#include "analysis/literal_scanner.hpp"

#include <atomic>
#include <limits>

#ifdef ORVEL_HAVE_HYPERSCAN
#include <hs.h>
#endif

namespace orvel {

#ifdef ORVEL_HAVE_HYPERSCAN

namespace {

struct ScratchDeleter {
    void operator()(hs_scratch_t* s) const { hs_free_scratch(s); }
};
using Scratch = std::unique_ptr<hs_scratch_t, ScratchDeleter>;

struct MatchContext {
    LiteralScanner::OnMatch on_match;
    void* context;
};

// Match offsets and flags are dropped, so only the id reaches the caller; a nonzero return tells
// Hyperscan to stop.
int OnHyperscanMatch(unsigned id, unsigned long long, unsigned long long, unsigned, void* c) {
    auto* m = static_cast<MatchContext*>(c);
    return m->on_match(id, m->context) ? 1 : 0;
}

}  // namespace

// Hyperscan's working space serves one scan at a time. Each database keeps
// its own, allocated once (allocating it per scan costs more than scanning
// a header); a scan that finds it taken, on another thread, works with one
// of its own.
struct LiteralScanner::Database {
    hs_database_t* db = nullptr;
    Scratch scratch;
    // Set while a scan uses `scratch`, and clear at construction.
    std::atomic_flag scratch_taken;
    ~Database() { hs_free_database(db); }
};

std::unique_ptr<const LiteralScanner> LiteralScanner::Compile(std::span<const Literal> literals) {
    // Null rather than a scanner for an empty set or any empty literal, so the callers use their
    // own matcher.
    if (literals.empty()) return nullptr;
    std::vector<const char*> bytes;
    std::vector<std::size_t> lengths;
    // Every literal is caseless: ASCII letters fold, and other bytes compare as they are.
    std::vector<unsigned> flags(literals.size(), HS_FLAG_CASELESS);
    std::vector<unsigned> ids;
    for (const Literal& l : literals) {
        if (l.bytes.empty()) return nullptr;
        bytes.push_back(l.bytes.data());
        lengths.push_back(l.bytes.size());
        ids.push_back(l.id);
    }
    auto db = std::make_unique<Database>();
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit_multi(bytes.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned>(literals.size()), HS_MODE_VECTORED, nullptr,
                             &db->db, &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    hs_scratch_t* scratch = nullptr;
    // On failure the database is freed by its unique_ptr on return.
    if (hs_alloc_scratch(db->db, &scratch) != HS_SUCCESS) return nullptr;
    db->scratch.reset(scratch);
    return std::unique_ptr<const LiteralScanner>(new LiteralScanner(std::move(db)));
}

LiteralScanner::Outcome LiteralScanner::Scan(std::span<const std::string_view> blocks,
                                             OnMatch on_match, void* context) const {
    std::vector<const char*> data;
    std::vector<unsigned> lengths;
    data.reserve(blocks.size());
    lengths.reserve(blocks.size());
    for (std::string_view b : blocks) {
        // Hyperscan takes unsigned lengths; a longer block fails before anything is reported, so a
        // caller can fall back without counting twice.
        if (b.size() > std::numeric_limits<unsigned>::max()) return Outcome::Failed;
        data.push_back(b.data());
        lengths.push_back(static_cast<unsigned>(b.size()));
    }
    Scratch own_copy;
    hs_scratch_t* scratch = db_->scratch.get();
    // test_and_set returns the earlier state: false means this scan now holds the shared scratch
    // and must clear the flag afterwards.
    const bool shared = !db_->scratch_taken.test_and_set(std::memory_order_acquire);
    if (!shared) {
        hs_scratch_t* copy = nullptr;
        // Made from the database alone: the scratch in use is not read.
        if (hs_alloc_scratch(db_->db, &copy) != HS_SUCCESS) return Outcome::Failed;
        own_copy.reset(copy);
        scratch = copy;
    }
    MatchContext m{on_match, context};
    const hs_error_t rc =
        hs_scan_vector(db_->db, data.data(), lengths.data(), static_cast<unsigned>(blocks.size()),
                       0, scratch, OnHyperscanMatch, &m);
    if (shared) db_->scratch_taken.clear(std::memory_order_release);
    if (rc == HS_SUCCESS) return Outcome::Done;
    // The callback returned true.
    if (rc == HS_SCAN_TERMINATED) return Outcome::Stopped;
    return Outcome::Failed;
}

#else

struct LiteralScanner::Database {};

std::unique_ptr<const LiteralScanner> LiteralScanner::Compile(std::span<const Literal>) {
    return nullptr;
}

LiteralScanner::Outcome LiteralScanner::Scan(std::span<const std::string_view>, OnMatch,
                                             void*) const {
    return Outcome::Failed;
}

#endif

// Defined here, where Database is complete, as the unique_ptr deleter requires.
LiteralScanner::LiteralScanner(std::unique_ptr<Database> db) : db_(std::move(db)) {}
LiteralScanner::~LiteralScanner() = default;

}  // namespace orvel
