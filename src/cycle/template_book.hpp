// The bounce templates of the four kinds as the "Bouncing Templates" page
// shows them: for each kind the names of its list file, the selected entry,
// the selector's text (the current template name, kept in the options as
// "Reject File", "Complaint File", "Rescue File", "Heavy File") and the
// editor's text. Template files live in the program folder as the name
// followed by ".ovt", plain lines with CR LF ends, read and written whole.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "config/options.hpp"
#include "cycle/cycle_ports.hpp"
#include "platform/prompt.hpp"

namespace orvel {

inline constexpr std::array<TemplateKind, 4> kTemplateKinds{
    TemplateKind::Rejection, TemplateKind::Complaint, TemplateKind::Rescue, TemplateKind::Heavy};

// The page caption and the list file of a kind.
std::string_view TemplateKindCaption(TemplateKind kind);
std::string_view TemplateListFile(TemplateKind kind);
// The stored value that keeps the kind's current template name.
std::string_view TemplateNameValue(TemplateKind kind);

// What every editor holds before a template is loaded.
std::string BuiltInTemplateText();

// A template name the user may give: its file stays inside the program
// folder and is not one of the list files (no "/", "\", "..", no leading
// dot, no control character, not empty, not a list file's name).
bool IsSafeTemplateName(std::string_view name);

inline constexpr const char* kTemplatesMissing =
    "Templates can't be found. Please reinstall Brennix' Orvel Guard!";
inline constexpr const char* kTemplateNotSaved = "Please reinstall Brennix' Orvel Guard!";
inline constexpr const char* kSaveTemplateQuestion = "Save changes in current template?";
std::string RefusedTemplateNameText(std::string_view name);

class TemplateBook : public TemplatesPort {
  public:
    // `folder` is the program folder, ending with "/".
    TemplateBook(std::string folder, config::Options& options);

    // Reads the four list files in loading order (Rejection, Rescue,
    // Complaint, Heavy). For each kind the stored name is kept when the
    // settings gave one (its entry selected when listed), else the first
    // entry is chosen; the editor gets that template's text. A missing list
    // file is told once; it and the kinds after it keep the built-in text.
    // False when a list file was missing.
    bool LoadTemplates(Prompt& prompt);
    // The same without telling anyone.
    bool LoadTemplates();

    // TemplatesPort
    StringList Names(TemplateKind kind) const override;
    int Selected(TemplateKind kind) const override;
    std::string CurrentName(TemplateKind kind) const override;
    StringList CurrentText(TemplateKind kind) const override;
    void Choose(TemplateKind kind, const std::string& name, int index) override;

    // The selector's entry at `index` chosen: it becomes the current name,
    // its text replaces the editor's; a missing or unreadable file leaves
    // the editor as it was.
    void Pick(TemplateKind kind, int index);
    // The user typed a name into the selector.
    void TypeName(TemplateKind kind, const std::string& name);
    // The editor's text as shown (lines joined with CR LF).
    const std::string& Text(TemplateKind kind) const;
    // Any change of an editor's text; sets the modified flag.
    void EditText(TemplateKind kind, std::string text);
    bool Modified() const { return modified_; }
    // The kind's editor lost the focus: when edited, asks to save, and on
    // Yes writes the text under the selector's name. A refused name keeps
    // the flag so the next leave asks again; otherwise the flag is cleared.
    void LeaveEditor(TemplateKind kind, Prompt& prompt);
    // Writes the kind's text under its current name; false when the name
    // is refused or the write failed (nothing is changed then).
    bool Save(TemplateKind kind);

  private:
    struct Kind {
        StringList names;
        int selected = -1;
        std::string text;
    };
    Kind& At(TemplateKind kind);
    const Kind& At(TemplateKind kind) const;
    std::string& StoredName(TemplateKind kind) const;
    bool ReadTemplate(const std::string& name, std::string& text) const;
    bool Load(Prompt* prompt);

    std::string folder_;
    config::Options& options_;
    std::array<Kind, 4> kinds_;
    bool modified_ = false;
};

}  // namespace orvel
