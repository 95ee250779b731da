/*
 * Builds the shared cycle state from the ports and folders and routes the message center's
 * progress texts to both views through one method. Account lists are held by index and grow on
 * demand; the idle helpers put the cursor, timer and tray look back after a check.
 */
#include "cycle/cycle_context.hpp"

#include "common/integer.hpp"
#include "cycle/images.hpp"

namespace orvel {

// The settings give minutes, so 5 becomes 300000 ms; widening to int64_t before multiplying keeps
// large values from overflowing int.
CycleContext::CycleContext(CyclePorts ports, CycleFolders folders)
    : p(ports),
      folders(std::move(folders)),
      center(ports.options, ports.analysis, ports.accounts, ports.prompt, ports.views),
      timer(ports.clock, int64_t{ports.options.settings.time_bar} * 60000) {
    center.progress = [this](const std::string& text, ProgressKind kind) {
        DisplayProgressMessage(text, kind);
    };
}

void CycleContext::CreateAllMsgLists() {
    lists_.clear();
    for (int i = 0; i < p.accounts.Count(); ++i) lists_.push_back(std::make_unique<TTavMsgList>());
}

TTavMsgList* CycleContext::AccountList(int account) {
    if (account < 0) return nullptr;
    // Grows by empty lists up to the index: account 3 with two lists adds two.
    while (static_cast<std::size_t>(account) >= lists_.size())
        lists_.push_back(std::make_unique<TTavMsgList>());
    return lists_[static_cast<std::size_t>(account)].get();
}

void CycleContext::DisplayProgressMessage(const std::string& text, ProgressKind kind) {
    const std::string shown = " " + text;
    delivery.ShowProgress(kind, shown);
    p.views.status.ShowProgress(kind, shown);
}

// A caption that is not a number gives 0, so -1 (no account); caption "2" gives account 1.
int CycleContext::QueueAccount(std::size_t row) const {
    // Queue captions are the account numbers the check wrote.
    return ParseInteger<int>(delivery.queue()[row].caption).value_or(0) - 1;
}

std::string CycleContext::AddressOf(int account) const {
    if (account < 0 || account >= p.accounts.Count()) return {};
    return p.accounts.Stored(account).fullAddress;
}

std::string CycleContext::FailureReason(const std::string& what) const {
    const std::string why = p.pop.ErrorText();
    // Without an error text from the POP3 client only the failed step is named, e.g. "login
    // failed".
    return why.empty() ? what : what + ": " + why;
}

bool CycleContext::MayStart(Command command) const {
    return Allowed(command, marks) == Permission::Yes;
}

void CycleContext::Doendretrieval() {
    p.views.status.SetBusyCursor(false);
    center.Updateheaders();
    timer.SetEnabled(true);
    IdleLook();
}

void CycleContext::IdleLook() {
    p.views.tray.SetTrayAnimation(false);
    // An entry in either list shows the mail image.
    const int image = (center.lvin.Empty() && center.lvout.Empty()) ? kImageNoMail : kImageMail;
    p.views.tray.SetTrayImage(image);
    p.views.status.SetSectionImage(image);
}

}  // namespace orvel
