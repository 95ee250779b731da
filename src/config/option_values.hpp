// The options model by value name: what an option page binds to.
//
// Every value the store carries for the options (the Topics key, the
// Settings key and the Bouncing group) is described here with its kind, and
// can be read and set by its stored name. Setting a value admits it the way
// a load does: a number outside its control's range is refused (the time
// slider brings it inside, as it does at load), and a set that changes the
// model tells the options observer once under the value's name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/options.hpp"

namespace orvel::config {

enum class OptionGroup { Topics, Settings, Bouncing };

enum class OptionKind {
    Flag,        // ticked or not; as text "1" or "0"
    Number,      // a whole number within `min`..`max`
    Level,       // the surveillance level, 0 "High" to 2 "Low"
    Text,        // any text
    TickString,  // a check list's ticks, "1" or "0" per item
    Profile,     // "Current Account": the accounts' profile box, not kept here
};

struct OptionDescription {
    OptionGroup group;
    std::string_view name;  // the stored value name
    OptionKind kind;
    int min = 0;  // Number and Level only
    int max = 0;
};

// Every stored value: the Topics items in list order, then the Settings key
// and the Bouncing group in their writing order.
std::span<const OptionDescription> DescribeOptions();
// The value named `name` (letter case counts), or null.
const OptionDescription* DescribeOption(std::string_view name);

// The current value; nullopt for an unknown name or another kind. Text gives
// every kind but Profile in its text form (a flag as "1" or "0").
std::optional<bool> OptionFlag(const Options& options, std::string_view name);
std::optional<int> OptionNumber(const Options& options, std::string_view name);
std::optional<std::string> OptionText(const Options& options, std::string_view name);

// What a set by name did.
enum class OptionSet {
    Changed,      // the model took the value
    Adjusted,     // the model took the value its control makes of it (a clamped
                  // minute count, a heavy-message limit that is no number)
    Unchanged,    // the model already held it: nothing told
    UnknownName,  // no stored value has that name
    WrongKind,    // the value cannot be one of this kind (text that is no number...)
    OutOfRange,   // a number its control cannot show; the model keeps its value
    NotHeldHere,  // "Current Account" belongs to the accounts
};

// Sets the value named `name`. Text also sets a flag ("1" or "0") and a
// number (in decimal), as an option page's edit box gives them.
OptionSet SetOptionFlag(Options& options, std::string_view name, bool value);
OptionSet SetOptionNumber(Options& options, std::string_view name, int value);
OptionSet SetOptionText(Options& options, std::string_view name, std::string_view value);

// A short English text for a result, for messages and logs.
std::string_view OptionSetText(OptionSet result);

}  // namespace orvel::config
