// A message center filed by the fake analysis ("[NN]" in the subject is the
// score: 30 and above goes to lvout, above 49 is marked for deletion), and
// the viewer over it: for the viewer model's tests and the viewer page's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cycle/viewer_model.hpp"
#include "fakes.hpp"
#include "platform/scripted_prompt.hpp"

namespace orvel::test {

struct ViewerBench {
    config::Options options;
    FakeAnalysis analysis;
    FakeAccounts accounts;
    ScriptedPrompt prompt;
    RecordingViews views;
    MessageCenter center{options, analysis, accounts, prompt, views.Views()};
    TTavMsgList list;
    bool deleting = false;
    ViewerModel viewer{center, options, prompt, [this] { return deleting; }};

    ViewerBench() { accounts.AddAccount("pop1"); }

    // Files a message; `shape` changes the record after its analysis.
    TTavMsg& File(std::unique_ptr<TTavMsg> m, const std::function<void(TTavMsg&)>& shape = {}) {
        list.Add(std::move(m));
        TTavMsg& added = *list.GetItem(list.Count() - 1);
        analysis.Analyze(added);
        if (shape) shape(added);
        center.Doendoperation(static_cast<int>(center.Append(&list, &added)));
        return added;
    }
    TTavMsg& File(const std::string& subject, const std::function<void(TTavMsg&)>& shape = {}) {
        return File(MakeMessage(subject), shape);
    }
    // A message of these raw lines.
    TTavMsg& File(const StringList& raw, const std::function<void(TTavMsg&)>& shape = {}) {
        auto m = std::make_unique<TTavMsg>();
        m->SetRawMail(raw);
        return File(std::move(m), shape);
    }
    const ViewerContent& Show(int index) {
        viewer.SetCurrentIndex(index);
        return viewer.showCurrentMsg();
    }
};

}  // namespace orvel::test
