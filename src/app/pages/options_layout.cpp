/*
 * Builds the static table of the eight settings pages that the options page turns into widgets.
 * Each page function returns a page help text and its sub-pages, and each sub-page holds a help
 * text and its controls in display order. Controls are aggregate-initialized OptionControl values,
 * so trailing fields keep their defaults unless written out. A plain flag needs only kind, name,
 * caption and hint, while spins, boxed controls and check groups give range, step, box and member
 * pointer by position. OptionsPageLayouts builds the table on its first call and returns the same
 * vector afterwards, and SurveillanceDescription maps a slider position to its long text.
 */
#include "app/pages/options_layout.hpp"

#include <iterator>

namespace orvel::gui {

namespace {

using K = ControlKind;
using config::Options;

// Copies only the pointers from a config item array into the control's own choices vector, not the
// strings they point to.
std::vector<const char*> ItemsOf(std::span<const char* const> items) {
    return {items.begin(), items.end()};
}

// Shorthand for a flag control: choices, min, max, step, box and list stay at their member
// defaults (empty, 0, 0, 1, null, null).
OptionControl Check(const char* name, const char* caption, const char* hint) {
    return {K::Check, name, caption, hint};
}

// Five sub-pages: alphabet groups, topics, filter options, comment type and address books. The
// last one mixes a tick list, a flag and a FixedRadios pair whose choice the store does not keep,
// so the AFTER caption, being last, is the one shown chosen.
OptionsPageLayout FilterSettings() {
    // In the two CheckGroup entries the positional fields after the item list are min 0, max 0,
    // step 1 and no box, then the member pointer to the Options check list the group edits. The
    // control name is the group caption ("All filters", "Default") whose tick ticks every item.
    return {
        "Filter Settings: what marks a message as spam besides your own lists: alphabets, "
        "topics, filter options, the comment shown with each verdict and your address books.",
        {
            {"Languages: alphabets you cannot read. A message written in a ticked alphabet "
             "group is marked for deletion.",
             {{K::TickList, "Alphabet Groups",
               "Mark messages in these alphabet groups for deletion",
               "Tick each alphabet group whose messages you never want to receive.",
               ItemsOf(config::kAlphabetGroupItems)}}},
            {"Topic Selector: topics whose built-in word lists count against a message. "
             "Ticking \"All filters\" ticks every topic.",
             {{K::CheckGroup, "All filters", "All filters", "Ticks every topic filter at once.",
               ItemsOf(config::kTopicItems), 0, 0, 1, nullptr, &Options::topics}}},
            {"Filter Options: rules about you and your mail that make a message suspect. "
             "Ticking \"Default\" ticks every option.",
             {{K::CheckGroup, "Default", "Default", "Ticks every filter option at once.",
               ItemsOf(config::kFilterOptionItems), 0, 0, 1, nullptr, &Options::filter_options}}},
            {"Comment Type: what the message lists show about each verdict after a check.",
             {{K::Radios,
               "Display info after check",
               "Information shown after a check",
               "The spam figure, the reasons behind it, or both.",
               {"Spam percentage figure", "In-depth textual explanation",
                "Both percentage and textual explanation"}}}},
            {"Address-Books: senders found in your address books are let through.",
             {{K::TickList, "Address books", "Address books to use",
               "The address books whose senders count as friends.",
               ItemsOf(config::kAddressBookItems)},
              Check("Load MS Outlook Contacts on Start",
                    "Load private Address Book(s)  immediately upon start, ",
                    "Reads the ticked address books when the program starts, so their senders "
                    "are protected from the first check on."),
              {K::FixedRadios,
               "Precedence",
               " Precedence ",
               "Whether address books are looked up before or after your permission and "
               "prohibition lists.",
               {"Verify Address-Books BEFORE Permission-Prohibition",
                "Verify Address-Books AFTER Permission-Prohibition"}}}},
        }};
}

// The slider captions run High, Medium, Low, in the same order as the descriptions in
// SurveillanceDescription, so slider position n shows description n. Reordering one list without
// the other shows the wrong text under the slider.
OptionsPageLayout SurveillanceLevelPage() {
    return {"Surveillance Level: how much of each message a check fetches and searches.",
            {{"Surveillance level: High searches whole messages, Medium the headers and first "
              "lines, Low only subjects and addresses.",
              {{K::Slider,
                "Surveillance level",
                "Surveillance level",
                "Move the slider to choose how closely each message is searched.",
                {"High", "Medium", "Low"}}}}}};
}

// The interval slider takes its name from config::kTimeBarValue and has no choices, with min and
// max left at 0 here. The options page writes its minutes into a label named that value plus "
// shown", if the sub-page has one.
OptionsPageLayout TimerPage() {
    return {"Timer: how often your accounts are checked.",
            {{"Time Interval: the minutes between two checks of your accounts.",
              {{K::Slider, config::kTimeBarValue, "Time between checks (min.):",
                "Move the slider to set the minutes between two checks."}}},
             {"Timer Options: how the timer copes with much mail.",
              {Check("Auto Adjust Timer", "Automatically adjust timer in case of email overload",
                     "Lengthens the time between checks while a check brings more mail than it "
                     "can handle in time.")}}}};
}

// Two sub-pages. The first radio set offers four captions and stores a number. The verification
// radios take their value name from config::kDeliveryMethodValue, so the same name is shared with
// the config code.
OptionsPageLayout ReceptionPage() {
    return {"Reception/Delivery: which accounts a check visits and which messages it analyzes.",
            {{"Account Selection: all accounts or only the selected ones, together or one by one.",
              {{K::Radios,
                "All or Selected",
                "Accounts to check",
                "Which accounts a check visits, and whether one after another.",
                {"All accounts simultaneously", "All accounts one by one",
                 "Selected accounts simultaneously", "Selected accounts one by one"}},
               Check("Cycle thru accounts", "Cycle through accounts according to delivery method",
                     "Visits the accounts in turn, as the account selection says.")}},
             {"Verification Method: analyze only new messages, or every message each time.",
              {{K::Radios,
                config::kDeliveryMethodValue,
                "Verification method",
                "Incremental skips the messages seen by an earlier check.",
                {"Incremental - Analyze ONLY NEW messages upon delivery",
                 "Complete - Download and analyze ALL MESSAGES each time"}}}}}};
}

// The log size spin runs from 50 to 1000 in steps of 50 (50, 100, ..., 1000). The options page
// enables it only while "Write deleted log" is set. The three buttons bind no stored value; they
// are only shown.
OptionsPageLayout DeletionPage() {
    return {
        "Deletion Manager: how spam is deleted from the server and what is kept of it.",
        {{"Deletion Process: what happens when spam is deleted.",
          {Check("Automatic deletion", "Delete unauthorized email automatically [CTRL+Del.]",
                 "Deletes the messages marked for deletion right after each check."),
           Check("Confirm deletion", "Ask for confirmation before deleting all spam",
                 "Asks before the marked messages are deleted from the server."),
           Check("Delete and Save to 40", "Save 1st lines of Messages to Quarantine Folder",
                 "Keeps the first lines of every deleted message in the quarantine folder."),
           Check("Minimize to system tray",
                 "Minimize window to System Tray after Deleting [CTRL+M]",
                 "Hides the window in the system tray once a deletion is done."),
           Check("Call mail client", "Invoke Email Client when collection/deletion is complete",
                 "Starts your e-mail program after a check or a deletion."),
           Check("Confirm launch of Email Client",
                 "Ask for Confirmation before invoking Email Client",
                 "Asks before your e-mail program is started.")}},
         {"Log Files: the deletion log, its size and the quarantine folder.",
          {Check("Write deleted log", "Write all deletions into DELETED.XLS log file",
                 "Writes one line per deleted message into the deletion log."),
           {K::Spin,
            "Log file size",
            "Maximum number of messages stored in master log file",
            "How many deletions the log keeps, and how many quarantined messages are allowed "
            "before you are asked to clear them.",
            {},
            50,
            1000,
            50},
           Check("Prompt Log Overwrite", "Prompt for overwrite of LOG file and back up to OLD LOG",
                 "Asks before a full log is moved to the old log and started again."),
           Check("Quarantine Autodeletion Check",
                 "Prompt for deletion of quarantined emails if value exceeds the following...",
                 "Offers to clear the quarantine folder when it holds more messages than the "
                 "log size above."),
           Check("Generate Deletion Report", "Generate deletion report automatically when closing",
                 "Writes the report of this session's deletions when the program ends."),
           {K::Button, "View Log file", "View Log file", "Opens the deletion log."},
           {K::Button, "View old Log", "View old Log", "Opens the previous deletion log."},
           {K::Button, "Open Quarantine", "Open Quarantine", "Opens the quarantine folder."}}}}};
}

// Two sub-pages of flags. The delivery-screen flag takes its value name from
// config::kDeliveryScreenValue rather than a literal.
OptionsPageLayout GeneralPage() {
    return {
        "General Options: how the program starts and what it does after collecting mail.",
        {{"Start-Up: what happens when you log in and when the program starts.",
          {Check("Start with Windows", "Start Orvel together with Windows",
                 "Starts the program again at your next log-in after a normal exit."),
           Check("Start immediately", "Retrieve message list immediately upon start",
                 "Checks your accounts as soon as the program has started."),
           Check("Minimize to Tray on Start", "Minimize to System Tray upon Start",
                 "Starts with the window hidden in the system tray."),
           Check("Show Tip", "Show Daily Tips upon Start",
                 "Shows a tip about the program at each start.")}},
         {"Mail Collection: what the window does while and after mail is collected.",
          {Check("Bring window to front", "Display Orvel window when mail collection is complete",
                 "Brings the window to the front when a check is done."),
           Check(config::kDeliveryScreenValue,
                 "Hide Delivery Screen after Reception/Deletion operation",
                 "Closes the delivery window by itself when a check or deletion ends.")}}}};
}

// The user ID, password and plain-login flag sit in the group box named by kAuthentication. The
// options page finds that box by this exact name and enables it only while "SMTP Login" is set.
// "SMTP Login" itself lies outside the box, so it stays clickable when the box is disabled.
OptionsPageLayout BouncingPage() {
    constexpr const char* kAuthentication = "Authentication";
    return {
        "Bouncing Options: the mail server that sends bounces, when bounces are sent, and "
        "unsubscribing.",
        {{"SMTP Account Data: the outgoing mail server that sends your bounces (port 25).",
          {{K::Line, "SMTP Host", "SMTP Server", "The host name of your outgoing mail server."},
           Check("SMTP Login", "My mail server requires me to log in",
                 "Logs in to the outgoing mail server with the user ID and password below."),
           {K::Line,
            "SMTP UserName",
            "User ID:",
            "Your user name at the outgoing mail server.",
            {},
            0,
            0,
            1,
            kAuthentication},
           {K::Password,
            "SMTP Password",
            "Password:",
            "Your password at the outgoing mail server.",
            {},
            0,
            0,
            1,
            kAuthentication},
           {K::Check,
            "SMTP Allow Plain Login",
            "Allow my login without encryption (not recommended)",
            "Sends your user ID and password even to a server on another machine that offers no "
            "encryption, where anyone on the way can read them.",
            {},
            0,
            0,
            1,
            kAuthentication}}},
         {"Automation Options: bounces sent without asking, and their copies.",
          {Check("Bounce All Deleted", "Bounce all messages which are to be deleted [CTRL+B]",
                 "Sends a bounce for every message marked for deletion."),
           Check("Send Confirmation BCC", "Send Confirmation Blind Copy to active account",
                 "Sends you a blind copy of every bounce."),
           {K::EditableCombo,
            "Bogus Post Office Account",
            "Use this bogus name for bouncing:",
            "The mail robot name a bounce claims to come from.",
            {"failedmailserv@", "donotreply@", "mailerdaemon@", "mailconrobot@"}},
           Check("Generate Bouncing Report", "Generate automatic report when closing",
                 "Writes the report of this session's bounces when the program ends.")}},
         {"Unsubscribing: leaving mailing lists through the links their messages carry.",
          {Check("Automatic Unsubscribing", "Automatically unsubscribe whenever possible",
                 "Offers the unsubscribe link of every message marked for deletion."),
           Check("Unsubscribing with Permission",
                 "Ask for my permission before automatically unsubscribing",
                 "Asks before each unsubscribe link is opened."),
           Check("Auto Copy to Clipboard",
                 "Automatically copy my full address to clipboard when unsubscribing",
                 "Puts your address on the clipboard, ready for the unsubscribe form.")}}}};
}

// The "White Help Visible" flag here shows or hides the help panel of the whole options page,
// through OptionsPage::ShowDependents.
OptionsPageLayout DisplayPage() {
    return {"Orvel Display: what the window shows.",
            {{"Orvel Display: help hints, grid lines and the preview pane.",
              {Check("White Help Visible", "Show white help hints on options screens",
                     "Shows the help text of the page in view on the options pages."),
               Check("Message Center Gridlines", "Show grid lines in message center",
                     "Draws grid lines in both message lists."),
               Check("Preview Pane Visible",
                     "Show message Preview in message center [CTRL+P to toggle]",
                     "Shows the first lines of the selected message under the lists.")}}}};
}

}  // namespace

// The function-local static is built once, on first use, and the same vector is returned on each
// call. BuildPages indexes it and OptionsPages() by the same page index. It also reads a
// navigation caption for each sub-page listed here, so the two tables must keep the same page
// order, and the navigation must have at least as many sub-pages per page.
const std::vector<OptionsPageLayout>& OptionsPageLayouts() {
    static const std::vector<OptionsPageLayout> pages = {
        FilterSettings(), SurveillanceLevelPage(), TimerPage(),    ReceptionPage(),
        DeletionPage(),   GeneralPage(),           BouncingPage(), DisplayPage(),
    };
    return pages;
}

// Returns the slider text for levels 0 to 2 and an empty string for anything else.
const char* SurveillanceDescription(int level) {
    static constexpr const char* kDescriptions[] = {
        "High: full message body search",
        "Medium: headers and the first 5 lines",
        "Low: subject lines and addresses only",
    };
    // The bound is the array count, 3: level 2 yields the Low text, while -1 and 3 both yield "".
    if (level < 0 || level >= static_cast<int>(std::size(kDescriptions))) return "";
    return kDescriptions[level];
}

}  // namespace orvel::gui
