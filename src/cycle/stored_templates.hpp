// The bounce templates as far as the settings store knows them: the name of
// the current template of each kind ("Reject File", "Heavy File", "Complaint
// File"), without text. The template files and their editors replace it.
#pragma once

#include "config/options.hpp"
#include "cycle/cycle_ports.hpp"

namespace orvel {

class StoredTemplates : public TemplatesPort {
  public:
    explicit StoredTemplates(config::Options& options) : options_(options) {}

    StringList Names(TemplateKind kind) const override;
    int Selected(TemplateKind kind) const override;
    std::string CurrentName(TemplateKind kind) const override;
    StringList CurrentText(TemplateKind) const override { return {}; }
    void Choose(TemplateKind kind, const std::string& name, int index) override;

  private:
    config::Options& options_;
    std::string& Name(TemplateKind kind) const;
};

}  // namespace orvel
