// How closely a check looks at each message: how many body lines it fetches
// and which body search it runs. The options store it as its number.
#pragma once

#include <optional>

namespace orvel {

enum class SurveillanceLevel : int { High = 0, Medium = 1, Low = 2 };

// The level a stored number names; nullopt for a number no level has.
constexpr std::optional<SurveillanceLevel> SurveillanceLevelOf(long long stored) {
    if (stored < 0 || stored > 2) return std::nullopt;
    return static_cast<SurveillanceLevel>(stored);
}

constexpr int StoredNumber(SurveillanceLevel level) { return static_cast<int>(level); }

}  // namespace orvel
