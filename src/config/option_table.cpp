/*
 * Holds the two static tables that tie each stored value name to the member, or marker type, it
 * fills and to the number range its control accepts, and answers lookups by exact name against
 * them. NumberRange::Admit decides whether a loaded number is clamped, kept or refused. The two
 * remaining helpers supply the fallbacks a save or load uses for window geometry and the
 * heavy-message size.
 */
#include "config/option_table.hpp"

#include <algorithm>

#include "common/integer.hpp"

namespace orvel::config {

namespace {

// An entry without a range gets the full int range with no clamp, so Admit passes any number
// through unchanged; only the time bar clamps, while the surveillance level and the info display
// refuse numbers outside 0 to 2.
const SettingsEntry kSettings[] = {
    {kTimeBarValue, &SettingsValues::time_bar, {.min = 1, .max = 60, .clamp = true}},
    {"Surveillance level", SurveillanceField{}, {.min = 0, .max = 2}},
    {"Cycle thru accounts", &SettingsValues::cycle_thru_accounts},
    {"Automatic deletion", &SettingsValues::automatic_deletion},
    {"Confirm deletion", &SettingsValues::confirm_deletion},
    {"Write deleted log", &SettingsValues::write_deleted_log},
    {"Log file size", &SettingsValues::log_file_size},
    {"Start with Windows", &SettingsValues::start_with_windows},
    {"Start immediately", &SettingsValues::start_immediately},
    {"Bring window to front", &SettingsValues::bring_window_to_front},
    {"Call mail client", &SettingsValues::call_mail_client},
    {"Minimize to system tray", &SettingsValues::minimize_to_system_tray},
    {"Set more rules down", &SettingsValues::set_more_rules_down},
    {"Minimize to Tray on Start", &SettingsValues::minimize_to_tray_on_start},
    {"Load MS Outlook Contacts on Start", &SettingsValues::load_contacts_on_start},
    {"Address books", &Options::address_books},
    {"Alphabet Groups", &Options::alphabet_groups},
    {"Left Bar Visible", &SettingsValues::left_bar_visible},
    {"Button Bar Visible", &SettingsValues::button_bar_visible},
    {"Confirm launch of Email Client", &SettingsValues::confirm_launch_client},
    {"Display info after check", &SettingsValues::display_info, {.min = 0, .max = 2}},
    {"Display Raw Text source", &SettingsValues::display_raw_text},
    {"Left Position", &SettingsValues::left},
    {"Top Position", &SettingsValues::top},
    {"Orvel Width", &SettingsValues::width},
    {"Orvel Height", &SettingsValues::height},
    {"Current Daily Tip", &SettingsValues::current_daily_tip},
    {"White Help Visible", &SettingsValues::white_help_visible},
    {"Auto Adjust Timer", &SettingsValues::auto_adjust_timer},
    {kDeliveryScreenValue, &SettingsValues::hide_delivery_screen},
    {"Message Center Lay-out", &SettingsValues::message_center_layout},
    {"Current Account", CurrentAccountField{}},
    {"Delete and Save to 40", &SettingsValues::save_to_quarantine},
    {"Show Tip", &SettingsValues::show_tip},
    {"Generate Bouncing Report", &SettingsValues::generate_bouncing_report},
    {"Generate Deletion Report", &SettingsValues::generate_deletion_report},
    {"Message Center Gridlines", &SettingsValues::message_center_gridlines},
    {"Preview Pane Visible", &SettingsValues::preview_pane_visible},
    {"Quarantine Autodeletion Check", &SettingsValues::quarantine_autodeletion_check},
    {"Prompt Log Overwrite", &SettingsValues::prompt_log_overwrite},
    {"InBin Columns", &SettingsValues::inbin_columns},
    {"OutBin Columns", &SettingsValues::outbin_columns},
    {"IN box column sort", &SettingsValues::in_box_sort_column},
    {"OUT box column sort", &SettingsValues::out_box_sort_column},
    {"Delete Unticked Interactive", &SettingsValues::delete_unticked_interactive},
};

// Position in this array is the order the group is written in, so moving an entry changes the
// saved order.
const BouncingEntry kBouncing[] = {
    {kRejectFileValue, &BouncingValues::reject_file},
    {kComplaintFileValue, &BouncingValues::complaint_file},
    {"Rescue File", &BouncingValues::rescue_file},
    {kHeavyFileValue, &BouncingValues::heavy_file},
    {"Bounce All Deleted", &BouncingValues::bounce_all_deleted},
    {"Send Confirmation BCC", &BouncingValues::send_confirmation_bcc},
    {"Automatic Unsubscribing", &BouncingValues::automatic_unsubscribing},
    {"Unsubscribing with Permission", &BouncingValues::unsubscribing_with_permission},
    {"Bogus Post Office Account", &BouncingValues::bogus_account},
    {"SMTP Host", &BouncingValues::smtp_host},
    {"SMTP UserName", &BouncingValues::smtp_user},
    {"SMTP Password", &BouncingValues::smtp_password},
    {"SMTP Login", &BouncingValues::smtp_login},
    {"Travel Bounce all Heavy", &BouncingValues::travel_bounce_all_heavy},
    {"Maximum Size for Travelling", &BouncingValues::max_heavy_size},
    {kDeliveryMethodValue, &BouncingValues::incremental_delivery},
    // "All or Selected" picks one of four buttons.
    {"All or Selected", &BouncingValues::all_or_selected, {.min = 0, .max = 3}},
    {"Auto Copy to Clipboard", &BouncingValues::auto_copy_to_clipboard},
    // Ours, after the eighteen: a plain-text login is a choice the user makes.
    {"SMTP Allow Plain Login", &BouncingValues::smtp_allow_plain_login},
};

// Linear scan comparing the full name with letter case counted; the first match wins, so a
// duplicated name would hide every later entry of that name.
template <class Entry>
const Entry* FindIn(std::span<const Entry> table, std::string_view name) {
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const Entry& e) { return name == e.name; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

std::optional<int> NumberRange::Admit(int v) const {
    // Clamp example for the time bar, 1 to 60: 90 becomes 60 and 0 becomes 1.
    if (clamp) return std::clamp(v, min, max);
    // Without clamp an out-of-range number is refused: the info display (0 to 2) turns 5 into
    // nullopt.
    if (v < min || v > max) return std::nullopt;
    return v;
}

// The spans view the static arrays, so they stay valid for the whole run.
std::span<const SettingsEntry> SettingsEntries() { return kSettings; }
std::span<const BouncingEntry> BouncingEntries() { return kBouncing; }

const SettingsEntry* FindSettingsEntry(std::string_view name) {
    return FindIn(SettingsEntries(), name);
}

const BouncingEntry* FindBouncingEntry(std::string_view name) {
    return FindIn(BouncingEntries(), name);
}

int StoredGeometry(const SettingsValues& s, std::optional<int> SettingsValues::*m) {
    // The fallback is picked by comparing member pointers: an unset width or height falls back to
    // the design size, and any other member, such as Left or Top Position, falls back to 0.
    const int fallback = m == &SettingsValues::width    ? kDesignWidth
                         : m == &SettingsValues::height ? kDesignHeight
                                                        : 0;
    return (s.*m).value_or(fallback);
}

std::string AdmittedHeavySize(std::string text) {
    // Negative or unparsable text, for example "-5" or "abc", is replaced by the default as text;
    // an accepted value is returned as given, not re-spelled from the number.
    const std::optional<int> v = ParseInteger<int>(text);
    return v && *v >= 0 ? std::move(text) : std::to_string(kDefaultMaxHeavySizeKb);
}

}  // namespace orvel::config
