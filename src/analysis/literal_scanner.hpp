// A vectorised scanner for a set of literals (Hyperscan), compared with
// ASCII letters folded and every other byte as it is: the same rule as a
// search of the upper-cased text for upper-case patterns. Every occurrence
// of every literal is reported, overlapping ones included, each once.
//
// Built only where the library was found at configure time; elsewhere
// Compile answers null and the callers keep their own matcher.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class LiteralScanner {
  public:
    struct Literal {
        std::string_view bytes;  // never empty
        uint32_t id;
    };
    enum class Outcome { Done, Stopped, Failed };
    // Called with the id of each occurrence; true stops the scan.
    using OnMatch = bool (*)(uint32_t id, void* context);

    // Null when the library is missing or refuses the set.
    static std::unique_ptr<const LiteralScanner> Compile(std::span<const Literal> literals);
    ~LiteralScanner();
    LiteralScanner(const LiteralScanner&) = delete;
    LiteralScanner& operator=(const LiteralScanner&) = delete;

    // The blocks are scanned as one text, laid end to end. Failed only when
    // the scan could not run (no memory for its working space).
    Outcome Scan(std::span<const std::string_view> blocks, OnMatch on_match, void* context) const;

    template <typename F>
    Outcome Scan(std::span<const std::string_view> blocks, F&& on_match) const {
        return Scan(
            blocks,
            [](uint32_t id, void* f) { return (*static_cast<std::remove_reference_t<F>*>(f))(id); },
            &on_match);
    }

  private:
    struct Database;
    explicit LiteralScanner(std::unique_ptr<Database> db);
    std::unique_ptr<Database> db_;
};

}  // namespace orvel
