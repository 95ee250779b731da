/*
 * Gives the options model a by-name view that option pages can bind to. A table built once pairs
 * each stored value name with its description and with where the model holds it: a topic tick, a
 * Settings member or a Bouncing member. Reads look a name up and return the current value as a
 * flag, a number or text. A set runs in a fixed order: admit the input for the option's kind and
 * range, compare it with the current value, then store it and tell the observer only when it
 * differs. Refusals come back as an OptionSet result, not as errors.
 */
#include "config/option_values.hpp"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "common/integer.hpp"
#include "config/option_table.hpp"

namespace orvel::config {

namespace {

// One item of the Topics key: a tick of the topic or filter-option list.
struct TopicField {
    // In the table this is always topics or filter_options, the two lists AddTopics is called
    // with.
    CheckList Options::*list;
    // The item's position in that list, which is also its position in the item table the row was
    // built from.
    std::size_t index;
};

using Field = std::variant<const SettingsEntry*, const BouncingEntry*, TopicField>;

// One table row: what callers are shown, where the model holds the value, and the range a number
// must pass. Topic rows keep the default range, which Admit never reads because topics are flags.
struct Located {
    OptionDescription description;
    Field field;
    NumberRange range = {};
};

// The value as the model holds it: a flag, a number, or text.
using Value = std::variant<bool, int, std::string>;
using Input = std::variant<bool, int, std::string_view>;

// Picks the object a member pointer of class Part applies to: the settings or bouncing part of an
// Options, or the Options itself for members such as the check lists.
template <class Part, class O>
auto& PartOf(O& o) {
    if constexpr (std::is_same_v<Part, SettingsValues>)
        return o.settings;
    else if constexpr (std::is_same_v<Part, BouncingValues>)
        return o.bouncing;
    else
        return o;
}

// An optional int (window geometry) counts as a Number, the same as a plain int.
template <class T>
OptionKind KindOfMember() {
    if constexpr (std::is_same_v<T, bool>) return OptionKind::Flag;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::optional<int>>)
        return OptionKind::Number;
    if constexpr (std::is_same_v<T, std::string>) return OptionKind::Text;
    if constexpr (std::is_same_v<T, CheckList>) return OptionKind::TickString;
}

// The two tag types give Level and Profile; every member pointer is judged by its member's type.
template <class Variant>
OptionKind KindOf(const Variant& field) {
    return std::visit(Overloaded{
                          [](SurveillanceField) { return OptionKind::Level; },
                          [](CurrentAccountField) { return OptionKind::Profile; },
                          []<class T, class Part>(T Part::*) { return KindOfMember<T>(); },
                      },
                      field);
}

// Bounds are copied only for numeric kinds, so every other kind reports 0..0.
OptionDescription Describe(OptionGroup group, const char* name, OptionKind kind,
                           const NumberRange& range) {
    const bool number = kind == OptionKind::Number || kind == OptionKind::Level;
    return {group, name, kind, number ? range.min : 0, number ? range.max : 0};
}

// One Flag row per item, named by its item text. For example, the third topic item becomes a row
// holding TopicField{&Options::topics, 2}.
template <std::size_t N>
void AddTopics(std::vector<Located>& table, CheckList Options::*list,
               const char* const (&items)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        table.push_back({{OptionGroup::Topics, items[i], OptionKind::Flag}, TopicField{list, i}});
}

template <class Entry>
void AddEntries(std::vector<Located>& table, OptionGroup group, std::span<const Entry> entries) {
    // Each row keeps a pointer to its entry, so the entries must outlive the table.
    for (const Entry& e : entries)
        table.push_back({Describe(group, e.name, KindOf(e.field), e.range), &e, e.range});
}

// The row order here is the order DescribeOptions reports: topic items, filter option items, then
// the Settings and Bouncing entries in their tables' order.
std::vector<Located> BuildTable() {
    std::vector<Located> table;
    AddTopics(table, &Options::topics, kTopicItems);
    AddTopics(table, &Options::filter_options, kFilterOptionItems);
    AddEntries(table, OptionGroup::Settings, SettingsEntries());
    AddEntries(table, OptionGroup::Bouncing, BouncingEntries());
    return table;
}

const std::vector<Located>& Table() {
    // Built on first use and never changed afterwards, so pointers to its rows, which Locate hands
    // out, stay valid for the rest of the run.
    static const std::vector<Located> table = BuildTable();
    return table;
}

std::vector<OptionDescription> BuildDescriptions() {
    std::vector<OptionDescription> all;
    for (const Located& l : Table()) all.push_back(l.description);
    return all;
}

// Linear search by exact, case-sensitive name. The first row with that name wins, and an unknown
// name gives null.
const Located* Locate(std::string_view name) {
    const auto& table = Table();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const Located& l) { return l.description.name == name; });
    return it == table.end() ? nullptr : &*it;
}

// ---- Reading

Value ValueOf(const Options&, const bool& v) { return v; }
Value ValueOf(const Options&, const int& v) { return v; }
Value ValueOf(const Options&, const std::string& v) { return v; }
// A check list reads as its tick string, so TickString options are compared and reported as text.
Value ValueOf(const Options&, const CheckList& v) { return v.TickString(); }

// The surveillance level reads as its stored number and window geometry reads as StoredGeometry
// gives it. Current Account has no value here, and every other member goes through ValueOf.
template <class Variant>
std::optional<Value> CurrentOf(const Options& o, const Variant& field) {
    return std::visit(Overloaded{
                          [&](SurveillanceField) -> std::optional<Value> {
                              return StoredNumber(o.settings.surveillance_level);
                          },
                          [](CurrentAccountField) -> std::optional<Value> { return std::nullopt; },
                          [&](std::optional<int> SettingsValues::*m) -> std::optional<Value> {
                              return StoredGeometry(o.settings, m);
                          },
                          [&]<class T, class Part>(T Part::*m) -> std::optional<Value> {
                              return ValueOf(o, PartOf<Part>(o).*m);
                          },
                      },
                      field);
}

// Topic rows read their own tick directly. A nullopt result means the value is not kept in this
// model.
std::optional<Value> Current(const Options& o, const Located& l) {
    return std::visit(
        Overloaded{
            [&](TopicField t) -> std::optional<Value> { return (o.*t.list).Ticked(t.index); },
            [&](const auto* entry) { return CurrentOf(o, entry->field); },
        },
        l.field);
}

// ---- Admitting what a page gives

struct Admitted {
    std::optional<Value> value;  // nullopt: refused with `refusal`
    // Only meaningful while value is empty; WrongKind is just the default.
    OptionSet refusal = OptionSet::WrongKind;
    // Set when the value kept differs from the value given, such as a clamped number; Set then
    // reports Adjusted.
    bool adjusted = false;
};

Admitted Refused(OptionSet why) { return {std::nullopt, why}; }

// Accepts a bool, or exactly the text "1" or "0". Text such as "true" or " 1", and any int input,
// is refused as WrongKind.
Admitted AdmitFlag(const Input& in) {
    if (const bool* b = std::get_if<bool>(&in)) return {*b};
    if (const auto* text = std::get_if<std::string_view>(&in)) {
        if (*text == "1") return {true};
        if (*text == "0") return {false};
    }
    return Refused(OptionSet::WrongKind);
}

// An int is taken as it is, and text must parse as an integer. The range then decides: no admitted
// value means OutOfRange, and an admitted value that differs from the input marks the result
// adjusted.
Admitted AdmitNumber(const Input& in, const NumberRange& range) {
    std::optional<int> n;
    if (const int* i = std::get_if<int>(&in)) n = *i;
    if (const auto* text = std::get_if<std::string_view>(&in)) n = ParseInteger<int>(*text);
    if (!n) return Refused(OptionSet::WrongKind);
    const std::optional<int> admitted = range.Admit(*n);
    if (!admitted) return Refused(OptionSet::OutOfRange);
    return {*admitted, OptionSet::WrongKind, *admitted != *n};
}

// Accepts only text. The heavy-message limit alone goes through AdmittedHeavySize, the step a load
// applies, and counts as adjusted when that changes the text.
Admitted AdmitText(const Input& in, bool heavy_size) {
    const auto* text = std::get_if<std::string_view>(&in);
    if (!text) return Refused(OptionSet::WrongKind);
    if (!heavy_size) return {std::string(*text)};
    std::string admitted = AdmittedHeavySize(std::string(*text));
    const bool adjusted = admitted != *text;
    return {std::move(admitted), OptionSet::WrongKind, adjusted};
}

// Applies the ticks to a copy and keeps the full resulting tick string, so Set compares and stores
// the list's whole length. For example, "1" given for a 12-item list changes only the first tick.
Admitted AdmitTicks(const Input& in, const CheckList& now) {
    const auto* text = std::get_if<std::string_view>(&in);
    if (!text) return Refused(OptionSet::WrongKind);
    // As at load: a short string sets only the first items.
    CheckList after = now;
    after.ApplyTicks(*text);
    return {after.TickString()};
}

// Chooses the admission by the row's kind. A Level goes through the same range check as a Number,
// using the row's own range.
Admitted Admit(const Options& o, const Located& l, const Input& in) {
    const OptionDescription& d = l.description;
    switch (d.kind) {
        case OptionKind::Flag:
            return AdmitFlag(in);
        case OptionKind::Number:
        case OptionKind::Level:
            return AdmitNumber(in, l.range);
        case OptionKind::Text: {
            const auto* b = std::get_if<const BouncingEntry*>(&l.field);
            // The heavy-message limit is found by comparing the Bouncing entry's field with that
            // member.
            const bool heavy = b && (*b)->field == BouncingField(&BouncingValues::max_heavy_size);
            return AdmitText(in, heavy);
        }
        case OptionKind::TickString: {
            const auto* s = std::get_if<const SettingsEntry*>(&l.field);
            // TickString rows come only from Settings entries whose field is a CheckList member of
            // Options.
            return AdmitTicks(in, o.*std::get<CheckList Options::*>((*s)->field));
        }
        // Current Account is never set by name.
        case OptionKind::Profile:
            return Refused(OptionSet::NotHeldHere);
    }
    return Refused(OptionSet::WrongKind);
}

// ---- Storing

void Store(Options&, bool& slot, const Value& v) { slot = std::get<bool>(v); }
void Store(Options&, int& slot, const Value& v) { slot = std::get<int>(v); }
// Storing any number makes a geometry value present.
void Store(Options&, std::optional<int>& slot, const Value& v) { slot = std::get<int>(v); }
void Store(Options&, std::string& slot, const Value& v) { slot = std::get<std::string>(v); }
// The value is a full tick string, so applying it replaces every tick.
void Store(Options&, CheckList& slot, const Value& v) { slot.ApplyTicks(std::get<std::string>(v)); }

template <class Variant>
void StoreIn(Options& o, const Variant& field, const Value& v) {
    std::visit(Overloaded{
                   [&](SurveillanceField) {
                       // As at load: the level and the slider together.
                       const auto level = SurveillanceLevelOf(std::get<int>(v));
                       // The level and the slider are set together, matching what a load does.
                       o.settings.surveillance_level = o.settings.surveillance_slider = *level;
                   },
                   [](CurrentAccountField) {},
                   [&]<class T, class Part>(T Part::*m) { Store(o, PartOf<Part>(o).*m, v); },
               },
               field);
}

void StoreValue(Options& o, const Located& l, const Value& v) {
    std::visit(Overloaded{
                   [&](TopicField t) { (o.*t.list).SetTicked(t.index, std::get<bool>(v)); },
                   [&](const auto* entry) { StoreIn(o, entry->field, v); },
               },
               l.field);
}

// For example, SetOptionText(o, "Show Tip", "0") while show_tip is true admits false, finds it
// differs, stores it, tells "Show Tip" and returns Changed. The same call again returns Unchanged
// and tells nothing.
OptionSet Set(Options& o, std::string_view name, const Input& in) {
    const Located* l = Locate(name);
    if (!l) return OptionSet::UnknownName;
    const Admitted a = Admit(o, *l, in);
    if (!a.value) return a.refusal;
    const OptionSet done = a.adjusted ? OptionSet::Adjusted : OptionSet::Changed;
    // An adjusted value equal to the current one still reports Adjusted, though nothing is stored
    // or told.
    if (Current(o, *l) == a.value) return a.adjusted ? OptionSet::Adjusted : OptionSet::Unchanged;
    StoreValue(o, *l, *a.value);
    o.Changed(l->description.name);
    return done;
}

// Gives a value only when it is held as T. For example, OptionNumber on the Text option "Log file
// size" gives nullopt.
template <class T>
std::optional<T> CurrentAs(const Options& o, std::string_view name) {
    const Located* l = Locate(name);
    if (!l) return std::nullopt;
    const std::optional<Value> v = Current(o, *l);
    if (!v || !std::holds_alternative<T>(*v)) return std::nullopt;
    return std::get<T>(*v);
}

}  // namespace

std::span<const OptionDescription> DescribeOptions() {
    // Copied once from the table, so the returned span stays valid for the rest of the run.
    static const std::vector<OptionDescription> all = BuildDescriptions();
    return all;
}

const OptionDescription* DescribeOption(std::string_view name) {
    const Located* l = Locate(name);
    return l ? &l->description : nullptr;
}

std::optional<bool> OptionFlag(const Options& options, std::string_view name) {
    return CurrentAs<bool>(options, name);
}

std::optional<int> OptionNumber(const Options& options, std::string_view name) {
    return CurrentAs<int>(options, name);
}

// Converts any held value: a flag to "1" or "0", a number to decimal, and text and tick strings as
// they are. Only Current Account, which has no current value, gives nullopt.
std::optional<std::string> OptionText(const Options& options, std::string_view name) {
    const Located* l = Locate(name);
    if (!l) return std::nullopt;
    const std::optional<Value> v = Current(options, *l);
    if (!v) return std::nullopt;
    return std::visit(Overloaded{
                          [](bool b) { return std::string(b ? "1" : "0"); },
                          [](int n) { return std::to_string(n); },
                          [](const std::string& s) { return s; },
                      },
                      *v);
}

OptionSet SetOptionFlag(Options& options, std::string_view name, bool value) {
    return Set(options, name, value);
}

OptionSet SetOptionNumber(Options& options, std::string_view name, int value) {
    return Set(options, name, value);
}

OptionSet SetOptionText(Options& options, std::string_view name, std::string_view value) {
    return Set(options, name, value);
}

std::string_view OptionSetText(OptionSet result) {
    switch (result) {
        case OptionSet::Changed:
            return "changed";
        case OptionSet::Adjusted:
            return "changed to the nearest value its control shows";
        case OptionSet::Unchanged:
            return "already so";
        case OptionSet::UnknownName:
            return "no option has that name";
        case OptionSet::WrongKind:
            return "not a value of this option's kind";
        case OptionSet::OutOfRange:
            return "outside the range of this option";
        case OptionSet::NotHeldHere:
            return "kept by the accounts, not by the options";
    }
    // Reached only by a value outside the enum, which gets empty text.
    return {};
}

}  // namespace orvel::config
