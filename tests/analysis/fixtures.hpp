// Small builders shared by the analysis tests: a plain, harmless record, the
// context that analyses it, and the lists as the program has them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "analysis/analysis_context.hpp"
#include "analysis_inputs/lists_adapter.hpp"
#include "lists/lists.hpp"
#include "mail/tav_msg.hpp"
#include "platform/scripted_prompt.hpp"

namespace orvel::test {

inline const char* const kAccount = "me@home.example";

// About 600 characters of ordinary prose: long enough that no attachment is
// inspected, with no link, no list wording and nothing illegible.
inline StringList PlainBody() {
    StringList lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back("We can meet at the station on Friday and walk to the lake together.");
    return lines;
}

// A record that no test fires on: Reason "<" and Percentage 0 after the analysis.
inline std::unique_ptr<TTavMsg> PlainMessage() {
    auto m = std::make_unique<TTavMsg>();
    m->AccountAddress = kAccount;
    m->From = "\"Ann Smith\" <ann@friends.example>";
    m->SendTo = "\"me\" <me@home.example>";
    m->Subject = "Walk on Friday";
    m->Date = "Fri, 16 Aug 2002 10:00:00 +0200";
    m->MessageId = "<20020816.1234@friends.example>";
    m->Headers = {"From: Ann Smith <ann@friends.example>", "To: me <me@home.example>",
                  "Subject: Walk on Friday", "Date: Fri, 16 Aug 2002 10:00:00 +0200",
                  "Message-ID: <20020816.1234@friends.example>"};
    m->Text = PlainBody();
    m->RawMail = m->Headers;
    m->RawMail.push_back("");
    for (const auto& l : m->Text) m->RawMail.push_back(l);
    m->Size = 1200;
    return m;
}

// Settings, lists and a context that refers to them; tweak the members, then
// call Context().
struct Env {
    AnalysisSettings settings;
    StringList forbidden, protected_list, overbid, overtect;
    std::array<StringList, 6> dictionaries;
    StringList spammers, newsletters;
    ReferenceLists reference;

    void Compile() { reference = ReferenceLists(dictionaries, spammers, newsletters); }
    AnalysisContext Context() const {
        return {settings, {forbidden, protected_list, overbid, overtect}, reference};
    }
    StringList& Dict(Topic t) { return dictionaries[static_cast<std::size_t>(t)]; }
};

// The lists as the program has them after its start-up: the installed data
// files, the built-in dictionaries, the Adult expansion.
struct RealLists {
    ListsModel model;
    ReferenceLists reference;
    RealLists() {
        ScriptedPrompt prompt;
        model.LoadAtStart(std::string(ORVEL_SOURCE_DIR) + "/data/", prompt);
        model.CompleteAllLists();
        reference = ReferenceFromLists(model);
    }
};

}  // namespace orvel::test
