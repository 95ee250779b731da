/*
 * Moves the options model to and from the settings store: the Topics and Settings keys through
 * ReadTopics, LoadTopics and SaveTopics, and the Bouncing group through GetBouncingdata and
 * SaveBouncingdata. Reads walk fixed name lists, with a load order that differs from the save
 * order, look each name up in the option table, and convert by the field's member type. Each value
 * a Topics or Settings read applies, and every Bouncing value read, is announced through
 * Options::Changed. Missing and wrong-kind Topics and Settings values are collected in a
 * SettingsLoad rather than stopping the load. Writes run in a store batch that is committed even
 * after a failed write, so earlier values stay.
 */
#include "config/options_io.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <variant>

#include "common/integer.hpp"
#include "config/autostart.hpp"
#include "config/option_table.hpp"
#include "config/password.hpp"
#include "config/store_layout.hpp"

namespace orvel::config {

namespace {

using store::Key;
using store::SettingsStore;

// After "TimeBar". "Current Account" is not here: the accounts read it.
const char* const kLoadOrder[] = {
    "Surveillance level",
    "Cycle thru accounts",
    "Automatic deletion",
    "Confirm deletion",
    "Write deleted log",
    "Log file size",
    "Start with Windows",
    "Start immediately",
    "Bring window to front",
    "Call mail client",
    "Minimize to system tray",
    "Set more rules down",
    "Minimize to Tray on Start",
    "Address books",
    "Alphabet Groups",
    "Load MS Outlook Contacts on Start",
    "Left Bar Visible",
    "Button Bar Visible",
    "Confirm launch of Email Client",
    "Display info after check",
    "Display Raw Text source",
    "Auto Adjust Timer",
    "Left Position",
    "Top Position",
    "Orvel Width",
    "Orvel Height",
    "White Help Visible",
    "Delivery Screen Visible",
    "Message Center Lay-out",
    "Delete and Save to 40",
    "Show Tip",
    "Current Daily Tip",
    "Message Center Gridlines",
    "Preview Pane Visible",
    "Generate Bouncing Report",
    "Generate Deletion Report",
    "Quarantine Autodeletion Check",
    "Prompt Log Overwrite",
    "InBin Columns",
    "OutBin Columns",
    "IN box column sort",
    "OUT box column sort",
    "Delete Unticked Interactive",
};

// After "TimeBar".
const char* const kSaveOrder[] = {
    "Surveillance level",
    "Cycle thru accounts",
    "Automatic deletion",
    "Confirm deletion",
    "Write deleted log",
    "Log file size",
    "Start with Windows",
    "Start immediately",
    "Bring window to front",
    "Call mail client",
    "Minimize to system tray",
    "Set more rules down",
    "Minimize to Tray on Start",
    "Load MS Outlook Contacts on Start",
    "Address books",
    "Alphabet Groups",
    "Left Bar Visible",
    "Button Bar Visible",
    "Confirm launch of Email Client",
    "Display info after check",
    "Display Raw Text source",
    "Left Position",
    "Top Position",
    "Orvel Width",
    "Orvel Height",
    "Current Daily Tip",
    "White Help Visible",
    "Auto Adjust Timer",
    "Delivery Screen Visible",
    "Message Center Lay-out",
    "Current Account",
    "Delete and Save to 40",
    "Show Tip",
    "Generate Bouncing Report",
    "Generate Deletion Report",
    "Message Center Gridlines",
    "Preview Pane Visible",
    "Quarantine Autodeletion Check",
    "Prompt Log Overwrite",
    "InBin Columns",
    "OutBin Columns",
    "IN box column sort",
    "OUT box column sort",
    "Delete Unticked Interactive",
};

// kTopicsValues must count every value a load reads: 6 topic items, 7 filter options, "TimeBar"
// and the 43 names of kLoadOrder make 57. The extra save name, "Current Account", is never read,
// so it is not counted.
static_assert(std::size(kTopicItems) + std::size(kFilterOptionItems) + 1 + std::size(kLoadOrder) ==
              kTopicsValues);

// A name missing from the option table ends the program at once instead of skipping the value.
const SettingsEntry& Find(std::string_view name) {
    if (const SettingsEntry* e = FindSettingsEntry(name)) return *e;
    std::abort();  // the order lists and the table are written together
}

// Reads one value into the model; false on a read failure.
bool ReadEntry(SettingsStore& store, Key key, const SettingsEntry& e, Options& o) {
    SettingsValues& s = o.settings;
    return std::visit(Overloaded{
                          [&](bool SettingsValues::*m) {
                              const auto v = store.ReadBool(key, e.name);
                              if (v) s.*m = *v;
                              return v.has_value();
                          },
                          [&](int SettingsValues::*m) {
                              // A value outside its control's range cannot
                              // be shown: the control keeps its state.
                              const auto v = store.ReadInteger(key, e.name);
                              // An integer outside its range still counts as read, so it is
                              // neither absent nor unreadable, but the model keeps its value.
                              if (v)
                                  if (const auto admitted = e.range.Admit(*v)) s.*m = *admitted;
                              return v.has_value();
                          },
                          [&](std::string SettingsValues::*m) {
                              auto v = store.ReadString(key, e.name);
                              if (v) s.*m = std::move(*v);
                              return v.has_value();
                          },
                          [&](std::optional<int> SettingsValues::*m) {
                              // Geometry takes any integer without a range check, which makes the
                              // optional present.
                              const auto v = store.ReadInteger(key, e.name);
                              if (v) s.*m = *v;
                              return v.has_value();
                          },
                          [&](CheckList Options::*m) {
                              const auto v = store.ReadString(key, e.name);
                              // The stored tick string is applied over the list, so a short string
                              // changes only the first items.
                              if (v) (o.*m).ApplyTicks(*v);
                              return v.has_value();
                          },
                          [&](SurveillanceField) {
                              const auto v = store.ReadInteger(key, e.name);
                              if (!v) return false;
                              // An integer that names no level counts as read, but the level and
                              // the slider stay as they were.
                              if (const auto level = SurveillanceLevelOf(*v))
                                  s.surveillance_level = s.surveillance_slider = *level;
                              return true;
                          },
                          [&](CurrentAccountField) { return true; },
                      },
                      e.field);
}

bool WriteEntry(SettingsStore& store, Key key, const SettingsEntry& e, const Options& o,
                std::string_view current_account) {
    const SettingsValues& s = o.settings;
    return std::visit(
        Overloaded{
            [&](bool SettingsValues::*m) { return store.WriteBool(key, e.name, s.*m); },
            [&](int SettingsValues::*m) { return store.WriteInteger(key, e.name, s.*m); },
            [&](std::string SettingsValues::*m) { return store.WriteString(key, e.name, s.*m); },
            [&](std::optional<int> SettingsValues::*m) {
                // Geometry and the level are written as the integers StoredGeometry and
                // StoredNumber give.
                return store.WriteInteger(key, e.name, StoredGeometry(s, m));
            },
            [&](CheckList Options::*m) {
                return store.WriteString(key, e.name, (o.*m).TickString());
            },
            [&](SurveillanceField) {
                return store.WriteInteger(key, e.name, StoredNumber(s.surveillance_level));
            },
            [&](CurrentAccountField) { return store.WriteString(key, e.name, current_account); },
        },
        e.field);
}

void Applied(const Options& o, std::string_view name) { o.Changed(name); }

// One value: applied when the store holds it in its kind; an absent value or
// one of another kind leaves the model's state as it is and is noted.
void ReadOne(SettingsStore& store, Key key, const SettingsEntry& e, Options& o,
             SettingsLoad& load) {
    // GetValue tells absent from present. Only a present value that ReadEntry cannot read in its
    // kind is unreadable.
    if (!store.GetValue(key, e.name))
        load.absent.emplace_back(e.name);
    else if (!ReadEntry(store, key, e, o))
        load.unreadable.emplace_back(e.name);
}

// Each item's text is its value name in the Topics key. With no key every item is absent, and an
// item is announced only when its tick was set.
void ReadList(SettingsStore& store, std::optional<Key> key, CheckList& list, Options& o,
              SettingsLoad& load) {
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const std::string& name = list.Item(i);
        if (!key || !store.GetValue(*key, name)) {
            load.absent.push_back(name);
            continue;
        }
        const auto v = store.ReadBool(*key, name);
        if (!v) {
            load.unreadable.push_back(name);
            continue;
        }
        list.SetTicked(i, *v);
        Applied(o, name);
    }
}

// If the Settings key cannot be opened, every name is recorded as absent. "TimeBar" is read first,
// then kLoadOrder.
void ReadSettings(SettingsStore& store, Options& o, SettingsLoad& load) {
    const auto key = store.OpenKey(store::Root::CurrentUser, kSettingsKey, false);
    // True when this read added nothing to the absent or unreadable lists: the value was applied
    // or, for an out-of-range number, read and kept.
    auto read = [&](const char* name) {
        const std::size_t before = load.absent.size() + load.unreadable.size();
        if (key)
            ReadOne(store, *key, Find(name), o, load);
        else
            load.absent.emplace_back(name);
        return load.absent.size() + load.unreadable.size() == before;
    };
    if (read(kTimeBarValue)) Applied(o, kTimeBarValue);
    bool layout_pending = false;
    for (const char* name : kLoadOrder) {
        const bool applied = read(name);
        // The list arrangement is read here but applied after the next value.
        if (std::string_view(name) == "Message Center Lay-out") {
            layout_pending = applied;
            continue;
        }
        if (applied) Applied(o, name);
        if (layout_pending) {
            Applied(o, "Message Center Lay-out");
            layout_pending = false;
        }
    }
}

// Writes the Topics and Settings values that `which` accepts, in the saving
// order, in one transaction. On a failure the values already written are
// kept, as a registry would keep them, and nothing after it is written.
bool WriteTopics(SettingsStore& store, const Options& options, std::string_view current_account,
                 const std::function<bool(std::string_view)>& which) {
    // The batch starts before any key is opened, and the Topics key is created if it is missing.
    SettingsStore::Batch batch(store);
    const auto topics = store.OpenKey(store::Root::CurrentUser, kTopicsKey, true);
    if (!batch.Ok() || !topics) return false;
    // Every exit after this point commits the batch. The result is false if either the commit or
    // the writes failed.
    auto finish = [&](bool ok) { return batch.Commit() && ok; };
    // Topic and filter items are written as flags under their item texts, in list order.
    for (const CheckList* list : {&options.topics, &options.filter_options})
        for (std::size_t i = 0; i < list->Count(); ++i)
            if (which(list->Item(i)) && !store.WriteBool(*topics, list->Item(i), list->Ticked(i)))
                return finish(false);
    const auto settings = store.OpenKey(store::Root::CurrentUser, kSettingsKey, true);
    if (!settings) return finish(false);
    auto write = [&](const char* name) {
        // A name that `which` rejects counts as written.
        return !which(name) || WriteEntry(store, *settings, Find(name), options, current_account);
    };
    if (!write(kTimeBarValue)) return finish(false);
    for (const char* name : kSaveOrder)
        if (!write(name)) return finish(false);
    return finish(true);
}

// Quotes each name and joins them with commas: the names A and B give "A", "B".
std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "\"" : ", \"") + n + "\"";
    return text;
}

}  // namespace

// The Reading guard spans every read. The Topics key is opened without creating it, both check
// lists read from it, and the Settings values follow.
SettingsLoad ReadTopics(SettingsStore& store, Options& options) {
    const SettingsStore::Reading reading(store);
    SettingsLoad load;
    const auto topics = store.OpenKey(store::Root::CurrentUser, kTopicsKey, false);
    ReadList(store, topics, options.topics, options, load);
    ReadList(store, topics, options.filter_options, options, load);
    ReadSettings(store, options, load);
    return load;
}

// Shows one fixed message for any absent or unreadable value. Either way the model keeps whatever
// was applied.
bool LoadTopics(SettingsStore& store, Options& options, Prompt& prompt) {
    const SettingsLoad load = ReadTopics(store, options);
    if (!load.Complete()) prompt.Message(kSettingsMissingMessage);
    return load.Complete();
}

bool LoadTopicsForCommandLine(SettingsStore& store, Options& options, Prompt& prompt) {
    const SettingsLoad load = ReadTopics(store, options);
    if (load.Complete()) return true;
    std::string text;
    if (!load.absent.empty()) {
        // The command line has no exit that regenerates the values, so they
        // are written now, once, as the values this run uses.
        auto absent = [&](std::string_view name) {
            return std::find(load.absent.begin(), load.absent.end(), name) != load.absent.end();
        };
        // Only absent names are written. "Current Account" is never read and so never absent,
        // which means the empty account text passed here is never written. Unreadable values stay
        // in the store as they are.
        const bool written = WriteTopics(store, options, {}, absent);
        // For example, 3 missing values give "...held no value for 3 of the 57 settings...".
        text = "The settings store " + store.Path() + " held no value for " +
               std::to_string(load.absent.size()) + " of the " + std::to_string(kTopicsValues) +
               " settings; their initial values are used";
        text += written ? " and have been written to it.\r"
                        : " (they could not be written to it: " + store.LastError() + ").\r";
    }
    if (!load.unreadable.empty())
        text += "Stored as the wrong kind, and so left at their initial values: " +
                NameList(load.unreadable) + ".\r";
    text += kCommandLineSettingsHelp;
    prompt.Message(text);
    // Returns false whenever the load was incomplete, even when the absent values were written.
    return false;
}

bool SaveTopics(SettingsStore& store, const Options& options, std::string_view current_account) {
    // The filter accepts every name, so every Topics item and every save-order name is written.
    if (!WriteTopics(store, options, current_account, [](std::string_view) { return true; }))
        return false;
    // Written at every save while ticked and never removed here: the next
    // start removes it, so it acts once, like the run-once entry it replaces.
    // A desktop without a writable autostart folder is no reason to fail the save.
    if (options.settings.start_with_windows) WriteAutostartEntry();
    return true;
}

namespace {

// The reading order differs from the writing order.
const char* const kBouncingReadOrder[] = {
    "Reject File",
    "Complaint File",
    "Rescue File",
    "Heavy File",
    "Bounce All Deleted",
    "Send Confirmation BCC",
    "Automatic Unsubscribing",
    "Unsubscribing with Permission",
    "Bogus Post Office Account",
    "SMTP Host",
    "Travel Bounce all Heavy",
    "Maximum Size for Travelling",
    "Delivery Method",
    "All or Selected",
    "Auto Copy to Clipboard",
    "SMTP UserName",
    "SMTP Password",
    "SMTP Login",
    "SMTP Allow Plain Login",
};

const BouncingEntry& FindBouncing(std::string_view name) {
    if (const BouncingEntry* e = FindBouncingEntry(name)) return *e;
    std::abort();  // the reading order and the table are written together
}

// The SMTP password is kept scrambled like the account passwords: the store
// must not hold a secret as typed.
std::string StoredText(std::string BouncingValues::*m, const BouncingValues& b) {
    return m == &BouncingValues::smtp_password ? ScramblePassword(b.*m) : b.*m;
}

// Undoes StoredText's scrambling for the password and gives the heavy-message limit the same
// admission a set by name uses. Other text is kept as read.
std::string LoadedText(std::string BouncingValues::*m, std::string text) {
    if (m == &BouncingValues::smtp_password) return UnscramblePassword(text);
    if (m == &BouncingValues::max_heavy_size) return AdmittedHeavySize(std::move(text));
    return text;
}

}  // namespace

bool GetBouncingdata(SettingsStore& store, Options& options) {
    const SettingsStore::Reading reading(store);
    // The key is created if it is missing, so a first start reads an empty group rather than
    // failing. The function returns false only when the key cannot be opened.
    const auto key = store.OpenKey(store::Root::CurrentUser, kBouncingKey, true);
    if (!key) return false;
    BouncingValues& b = options.bouncing;
    for (const char* name : kBouncingReadOrder) {
        const BouncingEntry& e = FindBouncing(name);
        std::visit(Overloaded{
                       [&](std::string BouncingValues::*m) {
                           auto v = store.ReadString(*key, e.name);
                           // A missing string becomes empty text and still passes through
                           // LoadedText. A missing flag or number keeps the model's value.
                           b.*m = LoadedText(m, v ? std::move(*v) : std::string());
                       },
                       [&](bool BouncingValues::*m) {
                           if (const auto v = store.ReadBool(*key, e.name)) b.*m = *v;
                       },
                       [&](int BouncingValues::*m) {
                           const auto v = store.ReadInteger(*key, e.name);
                           // Numbers outside their range are dropped, as with the Settings
                           // integers.
                           if (v)
                               if (const auto admitted = e.range.Admit(*v)) b.*m = *admitted;
                       },
                   },
                   e.field);
        // Announced whether or not the store held the value.
        Applied(options, e.name);
    }
    return true;
}

bool SaveBouncingdata(SettingsStore& store, const Options& options) {
    SettingsStore::Batch batch(store);
    const auto key = store.OpenKey(store::Root::CurrentUser, kBouncingKey, true);
    if (!batch.Ok() || !key) return false;
    const BouncingValues& b = options.bouncing;
    // Writes follow the entry table's order, not kBouncingReadOrder.
    for (const BouncingEntry& e : BouncingEntries()) {
        const bool ok = std::visit(
            Overloaded{
                [&](std::string BouncingValues::*m) {
                    return store.WriteString(*key, e.name, StoredText(m, b));
                },
                [&](bool BouncingValues::*m) { return store.WriteBool(*key, e.name, b.*m); },
                [&](int BouncingValues::*m) { return store.WriteInteger(*key, e.name, b.*m); },
            },
            e.field);
        if (!ok) {
            batch.Commit();  // what got in stays, as with the other groups
            return false;
        }
    }
    return batch.Commit();
}

}  // namespace orvel::config
