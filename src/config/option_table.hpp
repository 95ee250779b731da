// Every stored value of the options model with the member it fills: the one
// table that loading, saving (options_io.cpp) and binding option pages by
// name (option_values.hpp) all read, so a value name is written once.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/options.hpp"

namespace orvel::config {

// Visits a field with one lambda per kind.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// "Surveillance level": sets the level and the slider.
struct SurveillanceField {};
// "Current Account": the accounts' profile box text, only written here.
struct CurrentAccountField {};

using SettingsField =
    std::variant<bool SettingsValues::*, int SettingsValues::*, std::string SettingsValues::*,
                 std::optional<int> SettingsValues::*, CheckList Options::*, SurveillanceField,
                 CurrentAccountField>;
using BouncingField =
    std::variant<std::string BouncingValues::*, bool BouncingValues::*, int BouncingValues::*>;

// The numbers a value's control can show. A number outside them is refused
// (the control keeps its state), or brought inside where the control does
// that itself (the time slider).
struct NumberRange {
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
    bool clamp = false;

    // The number the control takes for `v`; nullopt when it refuses it.
    std::optional<int> Admit(int v) const;
};

struct SettingsEntry {
    const char* name;
    SettingsField field;
    NumberRange range = {};
};

struct BouncingEntry {
    const char* name;
    BouncingField field;
    NumberRange range = {};
};

// Every Settings value ("Current Account" included); order carries no meaning.
std::span<const SettingsEntry> SettingsEntries();
// The Bouncing group in writing order.
std::span<const BouncingEntry> BouncingEntries();

// The entry named `name`; null when no entry has that name.
const SettingsEntry* FindSettingsEntry(std::string_view name);
const BouncingEntry* FindBouncingEntry(std::string_view name);

// The window geometry a save writes for `m`: the stored or reported value,
// else 0 for a position and the design size for width and height.
int StoredGeometry(const SettingsValues& s, std::optional<int> SettingsValues::*m);

// The heavy-message limit as the model keeps it: an empty limit would count
// as 0 and mark every message as heavy, so anything but a whole number reads
// as the initial 250.
std::string AdmittedHeavySize(std::string text);

}  // namespace orvel::config
