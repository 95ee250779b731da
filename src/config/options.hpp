// The options model: every option of the main window that persists in the
// store (the Topics and Settings keys and the Bouncing group), holding the
// initial values a freshly started window shows.
//
// While the program runs this model is the only copy of the settings: the
// option pages are bound to it, and the analysis, the check cycle and the
// bouncing read it at the moment of use. The store is read at start
// (LoadTopics, GetBouncingdata) and written at exit (options_io.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/observer_slot.hpp"
#include "common/surveillance_level.hpp"
#include "config/check_list.hpp"

namespace orvel::config {

// Item texts of the check lists, in list order; they are also the value
// names of the Topics key, so they must stay exactly as shown.
inline constexpr const char* kTopicItems[] = {
    "Adult/Erotic",
    "Electronics/Hardware/Software/Internet",
    "Health/Diets",
    "Junk/Scams/Phony Proposals",
    "Money/Business/Credit/Finance",
    "Promotions/Bargains/Travelling",
};
inline constexpr const char* kFilterOptionItems[] = {
    "I can't read non-Latin characters",
    "I don't allow my email address in any email subject",
    "I don't receive email from my postmaster",
    "I don't send email to myself",
    "I don't subscribe to mailing lists",
    "Please ask me when you don't know",
    "Please mark suspicious e-mail for deletion",
};
inline constexpr const char* kAlphabetGroupItems[] = {
    "Arabic", "Baltic",   "CentralEuropean", "Chinese", "Cyrillic", "Greek",
    "Hebrew", "Japanese", "Korean",          "Thai",    "Turkish",  "Vietnamese",
};
inline constexpr const char* kAddressBookItems[] = {
    "Microsoft Outlook",
    "Microsoft Outlook Express",
};

// "Display info after check".
enum DisplayInfo : int { kShowPercentage = 0, kShowExplanation = 1, kShowBoth = 2 };

// "All or Selected": which accounts a check visits, and how.
enum AccountSelection : int {
    kAllSimultaneously = 0,
    kAllOneByOne = 1,
    kSelectedSimultaneously = 2,
    kSelectedOneByOne = 3,
};

inline constexpr const char* kStandardProfile = "Standard Profile (can't be deleted)";
// What a missing or unreadable heavy-message limit counts as: the initial
// value. Reading it as 0 would mark every message as heavy on a first start.
inline constexpr int kDefaultMaxHeavySizeKb = 250;
// The main window's design size, stored while no window has reported its own.
inline constexpr int kDesignWidth = 780;
inline constexpr int kDesignHeight = 560;

// Stored value names of the options the program itself changes while it runs.
inline constexpr const char* kTimeBarValue = "TimeBar";
inline constexpr const char* kDeliveryScreenValue = "Delivery Screen Visible";
inline constexpr const char* kDeliveryMethodValue = "Delivery Method";
inline constexpr const char* kRejectFileValue = "Reject File";
inline constexpr const char* kComplaintFileValue = "Complaint File";
inline constexpr const char* kHeavyFileValue = "Heavy File";
inline constexpr const char* kRescueFileValue = "Rescue File";

// Told when an option changes: loaded from the store, or set by the program
// (the delivery mode, the timer, the current templates...), so a bound option
// page refreshes that value and runs its change handler (status glyphs,
// tray, arrangement).
class OptionsObserver {
  public:
    virtual ~OptionsObserver() = default;
    // `value_name`: the option's stored value name, e.g. "Delivery Method".
    virtual void OptionChanged(std::string_view value_name) = 0;
};

// The Settings key, value by value. Field comments give the stored value name.
struct SettingsValues {
    int time_bar = 3;  // "TimeBar", minutes 1..60
    // "Surveillance level" (the hidden list's entry)
    SurveillanceLevel surveillance_level = SurveillanceLevel::High;
    // The slider; loading sets it to the level.
    SurveillanceLevel surveillance_slider = SurveillanceLevel::Low;
    bool cycle_thru_accounts = true;        // "Cycle thru accounts"
    bool automatic_deletion = false;        // "Automatic deletion"
    bool confirm_deletion = false;          // "Confirm deletion"
    bool write_deleted_log = true;          // "Write deleted log"
    std::string log_file_size = "250";      // "Log file size" (text of a number 50..1000)
    bool start_with_windows = true;         // "Start with Windows" (the autostart entry)
    bool start_immediately = false;         // "Start immediately"
    bool bring_window_to_front = false;     // "Bring window to front"
    bool call_mail_client = false;          // "Call mail client"
    bool minimize_to_system_tray = true;    // "Minimize to system tray"
    bool set_more_rules_down = true;        // "Set more rules down"
    bool minimize_to_tray_on_start = true;  // "Minimize to Tray on Start"
    bool load_contacts_on_start = true;     // "Load MS Outlook Contacts on Start"
    bool left_bar_visible = true;           // "Left Bar Visible"
    bool button_bar_visible = true;         // "Button Bar Visible"
    bool confirm_launch_client = false;     // "Confirm launch of Email Client"
    int display_info = kShowPercentage;     // "Display info after check"
    bool display_raw_text = true;           // "Display Raw Text source"
    // Window geometry: empty until the window or the store gives one, so the
    // window system places the window and the design size applies.
    std::optional<int> left;                       // "Left Position"
    std::optional<int> top;                        // "Top Position"
    std::optional<int> width;                      // "Orvel Width"
    std::optional<int> height;                     // "Orvel Height"
    int current_daily_tip = 0;                     // "Current Daily Tip"
    bool white_help_visible = true;                // "White Help Visible"
    bool auto_adjust_timer = true;                 // "Auto Adjust Timer"
    bool hide_delivery_screen = true;              // "Delivery Screen Visible" (true = hide it)
    std::string message_center_layout = "btnvrt";  // "Message Center Lay-out"
    bool save_to_quarantine = true;                // "Delete and Save to 40"
    bool show_tip = true;                          // "Show Tip"
    bool generate_bouncing_report = true;          // "Generate Bouncing Report"
    bool generate_deletion_report = true;          // "Generate Deletion Report"
    bool message_center_gridlines = true;          // "Message Center Gridlines"
    bool preview_pane_visible = true;              // "Preview Pane Visible"
    bool quarantine_autodeletion_check = true;     // "Quarantine Autodeletion Check"
    bool prompt_log_overwrite = true;              // "Prompt Log Overwrite"
    std::string inbin_columns = "35|120|150|200|150|30|30|45|120|";   // "InBin Columns"
    std::string outbin_columns = "35|120|150|200|150|30|30|45|120|";  // "OutBin Columns"
    int in_box_sort_column = 0;                                       // "IN box column sort"
    int out_box_sort_column = 3;                                      // "OUT box column sort"
    bool delete_unticked_interactive = true;  // "Delete Unticked Interactive"
};

// The Bouncing group: SMTP data, bouncing, unsubscribing, delivery and
// account-selection options.
struct BouncingValues {
    std::string reject_file;                        // "Reject File"
    std::string complaint_file;                     // "Complaint File"
    std::string rescue_file;                        // "Rescue File"
    std::string heavy_file;                         // "Heavy File"
    bool bounce_all_deleted = false;                // "Bounce All Deleted"
    bool send_confirmation_bcc = true;              // "Send Confirmation BCC"
    bool automatic_unsubscribing = true;            // "Automatic Unsubscribing"
    bool unsubscribing_with_permission = true;      // "Unsubscribing with Permission"
    std::string bogus_account = "failedmailserv@";  // "Bogus Post Office Account"
    std::string smtp_host;                          // "SMTP Host"
    std::string smtp_user;                          // "SMTP UserName"
    std::string smtp_password;            // "SMTP Password" (plain here, scrambled in the store)
    bool smtp_login = false;              // "SMTP Login" (enables "Authentication")
    bool travel_bounce_all_heavy = true;  // "Travel Bounce all Heavy"
    std::string max_heavy_size = "250";   // "Maximum Size for Travelling" (spin box text)
    bool incremental_delivery = false;    // "Delivery Method" (true = incremental, UIDL)
    int all_or_selected = kSelectedOneByOne;  // "All or Selected"
    bool auto_copy_to_clipboard = true;       // "Auto Copy to Clipboard"
    // Lets the login go without encryption to a server that offers none.
    bool smtp_allow_plain_login = false;  // "SMTP Allow Plain Login"
};

class Options {
  public:
    Options();

    CheckList topics;           // "Topic Selector", group box "All filters"
    CheckList filter_options;   // " Filter Options", group box "Default"
    CheckList address_books;    // "Address books" tick string
    CheckList alphabet_groups;  // "Alphabet Groups" tick string
    SettingsValues settings;
    BouncingValues bouncing;

    // True when a ticked topic's item text contains `name` (letter case counts).
    bool IsChecked(std::string_view name) const { return topics.AnyTickedContaining(name); }
    // True when a ticked filter option's item text contains `phrase` (letter case counts).
    bool IsOptionChecked(std::string_view phrase) const {
        return filter_options.AnyTickedContaining(phrase);
    }
    // "Maximum message size in Kb:" as a number: the spin box's value, or 250
    // when the text is empty or not a whole number.
    int MaxHeavySizeKb() const;

    void SetObserver(OptionsObserver* observer) { observer_.Set(observer); }
    // Tells the observer that the value stored under `value_name` changed.
    // Whoever changes a value calls it: loading, and the program's own changes.
    void Changed(std::string_view value_name) const;

  private:
    orvel::ObserverSlot<OptionsObserver> observer_;
};

}  // namespace orvel::config
