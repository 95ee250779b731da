/*
 * Answers the templates port from the options alone. Each kind's current name is the bouncing
 * field it maps to, offered as a one-entry list whose entry is selected when the name is
 * non-empty, and the kind has no text. Choosing writes the name back through the option setter.
 */
#include "cycle/stored_templates.hpp"

#include "config/option_values.hpp"

namespace orvel {

namespace {

// Heavy and Complaint have their own values; Rejection and any other kind fall to the reject
// value, as Name below does.
const char* ValueName(TemplateKind kind) {
    switch (kind) {
        case TemplateKind::Heavy:
            return config::kHeavyFileValue;
        case TemplateKind::Complaint:
            return config::kComplaintFileValue;
        default:
            return config::kRejectFileValue;
    }
}

}  // namespace

// options_ is a reference member, so this const method can still hand out a writable reference to
// the stored field.
std::string& StoredTemplates::Name(TemplateKind kind) const {
    switch (kind) {
        case TemplateKind::Heavy:
            return options_.bouncing.heavy_file;
        case TemplateKind::Complaint:
            return options_.bouncing.complaint_file;
        default:
            return options_.bouncing.reject_file;
    }
}

StringList StoredTemplates::Names(TemplateKind kind) const {
    const std::string& n = Name(kind);
    return n.empty() ? StringList{} : StringList{n};
}

int StoredTemplates::Selected(TemplateKind kind) const { return Name(kind).empty() ? -1 : 0; }

std::string StoredTemplates::CurrentName(TemplateKind kind) const { return Name(kind); }

// The index is ignored: the stored name is the only state this port keeps.
void StoredTemplates::Choose(TemplateKind kind, const std::string& name, int) {
    config::SetOptionText(options_, ValueName(kind), name);
}

}  // namespace orvel
