/*
 * Keeps, for each template kind, its list of names, its selected entry and its editor text; the
 * current name lives in the options' bouncing fields, reached through a table of member pointers.
 * Load reads each list file and hands each kind to Choose, which stores the name and either Picks
 * a listed entry or reads the named file directly. Template files are read and written whole in
 * the program folder as the name plus the extension, and every read or write first passes
 * IsSafeTemplateName. Edits set one shared modified flag, which LeaveEditor clears once the save
 * question is settled.
 */
#include "cycle/template_book.hpp"

#include "config/option_values.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

namespace {

// Both kKindInfo and kinds_ are indexed by the enum value, so kKindInfo's rows must stay in the
// enum's value order.
std::size_t Slot(TemplateKind kind) { return static_cast<std::size_t>(kind); }

// The loading order of the list files.
constexpr std::array<TemplateKind, 4> kLoadingOrder{TemplateKind::Rejection, TemplateKind::Rescue,
                                                    TemplateKind::Complaint, TemplateKind::Heavy};

constexpr const char* kTemplateExtension = ".ovt";

// What tells the kinds apart, in the order of their values.
struct KindInfo {
    std::string_view caption;
    std::string_view listFile;
    std::string_view nameValue;
    // A member pointer into the bouncing values, so StoredName reaches the live field of any kind
    // without a switch.
    std::string config::BouncingValues::*name;
};
const std::array<KindInfo, 4> kKindInfo{{
    {"Rejection", "reject.ovt", config::kRejectFileValue, &config::BouncingValues::reject_file},
    {"Heavy", "heavy.ovt", config::kHeavyFileValue, &config::BouncingValues::heavy_file},
    {"Complaint", "complaints.ovt", config::kComplaintFileValue,
     &config::BouncingValues::complaint_file},
    {"Rescue", "rescue.ovt", config::kRescueFileValue, &config::BouncingValues::rescue_file},
}};

const KindInfo& Info(TemplateKind kind) { return kKindInfo[Slot(kind)]; }

}  // namespace

std::string_view TemplateKindCaption(TemplateKind kind) { return Info(kind).caption; }

std::string_view TemplateListFile(TemplateKind kind) { return Info(kind).listFile; }

std::string_view TemplateNameValue(TemplateKind kind) { return Info(kind).nameValue; }

std::string BuiltInTemplateText() {
    return JoinLines({"Original message received  $Date$", "",
                      "   ----- The following addresses had permanent fatal errors ", "-----",
                      "<$FullAddress$>", "", "<$SenderID$> === Unknown Recipient", "",
                      "=:=:=:=:=:=:=:=:=:=:=:=:=:=:=:=:=:=:=:", "", "$MSG$"});
}

bool IsSafeTemplateName(std::string_view name) {
    if (TrimView(name).empty() || name.front() == '.') return false;
    // Any "..", not only a whole path part, is refused, so "a..b" fails too.
    if (name.find("..") != std::string_view::npos) return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    // The list files end in the templates' own extension: "reject" would be
    // written over the list of rejection templates.
    const std::string file = std::string(name) + kTemplateExtension;
    // Example: "Complaints" gives "Complaints.ovt", which equals "complaints.ovt" when case is
    // ignored, so the name is refused.
    for (const TemplateKind kind : kTemplateKinds)
        if (EqualsNoCase(file, TemplateListFile(kind))) return false;
    return true;
}

std::string RefusedTemplateNameText(std::string_view name) {
    return "A template can't be called \"" + std::string(name) +
           "\".\rPlease choose a name without \"/\", \"\\\" or \"..\" that is not the name of a "
           "template list.";
}

TemplateBook::TemplateBook(std::string folder, config::Options& options)
    : folder_(std::move(folder)), options_(options) {
    // A kind whose list file is never read keeps this built-in text.
    for (Kind& k : kinds_) k.text = BuiltInTemplateText();
}

TemplateBook::Kind& TemplateBook::At(TemplateKind kind) { return kinds_[Slot(kind)]; }
const TemplateBook::Kind& TemplateBook::At(TemplateKind kind) const { return kinds_[Slot(kind)]; }

std::string& TemplateBook::StoredName(TemplateKind kind) const {
    return options_.bouncing.*Info(kind).name;
}

bool TemplateBook::ReadTemplate(const std::string& name, std::string& text) const {
    if (!IsSafeTemplateName(name)) return false;
    std::string bytes;
    // On an unsafe name or an unreadable file, false is returned and text is left untouched, so
    // the editor keeps what it showed.
    if (!ReadWholeFile(folder_ + name + kTemplateExtension, bytes)) return false;
    // Splitting and rejoining turns the file's line ends into the form JoinLines gives.
    text = JoinLines(SplitLines(bytes));
    return true;
}

bool TemplateBook::LoadTemplates(Prompt& prompt) { return Load(&prompt); }

bool TemplateBook::LoadTemplates() { return Load(nullptr); }

bool TemplateBook::Load(Prompt* prompt) {
    for (const TemplateKind kind : kLoadingOrder) {
        std::string bytes;
        // A missing list file stops the loop, so the kinds after it in kLoadingOrder keep what
        // they held.
        if (!ReadWholeFile(folder_ + std::string(TemplateListFile(kind)), bytes)) {
            if (prompt) prompt->Message(kTemplatesMissing);
            return false;
        }
        Kind& k = At(kind);
        k.names.clear();
        // Blank lines are dropped, but kept lines are not trimmed, so a stored name must match a
        // line exactly.
        for (const std::string& line : SplitLines(bytes))
            if (!TrimView(line).empty()) k.names.push_back(line);
        // A name the settings kept wins over the list's first entry; a
        // template the user made under a new name is not listed but has its file.
        const std::string stored = StoredName(kind);
        // Example: names {"a","b"} with stored "" give index 0 and "a"; stored "b" gives 1; an
        // unlisted stored "x" gives -1, and Choose reads x's file directly.
        int index = stored.empty() && !k.names.empty() ? 0 : -1;
        for (std::size_t i = 0; index < 0 && i < k.names.size(); ++i)
            if (k.names[i] == stored) index = static_cast<int>(i);
        Choose(kind, index >= 0 ? k.names[static_cast<std::size_t>(index)] : stored, index);
    }
    return true;
}

StringList TemplateBook::Names(TemplateKind kind) const { return At(kind).names; }

int TemplateBook::Selected(TemplateKind kind) const { return At(kind).selected; }

std::string TemplateBook::CurrentName(TemplateKind kind) const { return StoredName(kind); }

StringList TemplateBook::CurrentText(TemplateKind kind) const { return SplitLines(At(kind).text); }

void TemplateBook::Choose(TemplateKind kind, const std::string& name, int index) {
    // The name is stored before the index is checked, so an unlisted name still becomes the
    // current one.
    TypeName(kind, name);
    Kind& k = At(kind);
    k.selected = index >= 0 && index < static_cast<int>(k.names.size()) ? index : -1;
    if (k.selected >= 0)
        Pick(kind, k.selected);
    else
        ReadTemplate(name, k.text);
}

void TemplateBook::Pick(TemplateKind kind, int index) {
    Kind& k = At(kind);
    // An out-of-range index changes nothing, not even the stored name.
    if (index < 0 || index >= static_cast<int>(k.names.size())) return;
    k.selected = index;
    // The chosen entry's name becomes the selector's text, as a drop-down shows it.
    TypeName(kind, k.names[static_cast<std::size_t>(index)]);
    ReadTemplate(k.names[static_cast<std::size_t>(index)], k.text);
}

void TemplateBook::TypeName(TemplateKind kind, const std::string& name) {
    // Only a real change is written, so picking the same entry again leaves the options alone.
    if (StoredName(kind) != name) config::SetOptionText(options_, TemplateNameValue(kind), name);
}

const std::string& TemplateBook::Text(TemplateKind kind) const { return At(kind).text; }

void TemplateBook::EditText(TemplateKind kind, std::string text) {
    At(kind).text = std::move(text);
    // The flag is shared by all kinds: an edit in any editor sets it, and leaving any editor may
    // clear it.
    modified_ = true;
}

bool TemplateBook::Save(TemplateKind kind) {
    const std::string& name = StoredName(kind);
    if (!IsSafeTemplateName(name)) return false;
    // The text is written atomically, so a failed write leaves the old file as it was.
    return WriteFileAtomically(folder_ + name + kTemplateExtension,
                               JoinLines(SplitLines(At(kind).text)));
}

void TemplateBook::LeaveEditor(TemplateKind kind, Prompt& prompt) {
    if (!modified_) return;
    // On No, nothing is written; the edited text stays in memory and only the flag is dropped.
    if (!prompt.AskYesNo(kSaveTemplateQuestion, {}, Answer::Yes)) {
        modified_ = false;
        return;
    }
    const std::string& name = StoredName(kind);
    if (!IsSafeTemplateName(name)) {
        // The text stays in the editor and the question comes again once
        // the user has given a name the folder can take.
        prompt.Message(RefusedTemplateNameText(name));
        return;
    }
    // A failed write is reported but still clears the flag, so the same edit is not asked about
    // again.
    if (!Save(kind)) prompt.Message(kTemplateNotSaved);
    modified_ = false;
}

}  // namespace orvel
