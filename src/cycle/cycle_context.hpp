// What the parts of the check cycle share: the ports onto the other
// subsystems and the views, the folders, and the models the check and the
// deletion pass both work on (message center, delivery window, timer, the
// account lists, the outcome and the run marks). It belongs to the
// composition (check_cycle.hpp), which hands it to its parts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/options.hpp"
#include "cycle/check_outcome.hpp"
#include "cycle/check_timer.hpp"
#include "cycle/command_gate.hpp"
#include "cycle/cycle_ports.hpp"
#include "cycle/delivery_window.hpp"
#include "cycle/desktop_views.hpp"
#include "cycle/message_center.hpp"
#include "cycle/pop_port.hpp"
#include "cycle/progress_kind.hpp"
#include "mail/tav_msg.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

struct CyclePorts {
    config::Options& options;
    AccountsPort& accounts;
    AnalysisPort& analysis;
    PopPort& pop;
    TemplatesPort& templates;
    BouncePort& bounce;
    Prompt& prompt;
    CycleViews views;
    Clock& clock;
    EventPump& pump;
};

// Where the cycle writes, given by whoever starts it.
struct CycleFolders {
    std::string program;     // the program folder (deletion log, journals), ending with "/"
    std::string quarantine;  // the quarantine folder, ending with "/"
    // How files are written (tests give one that fails after N bytes).
    ByteWriter writer;
};

class CycleContext {
  public:
    CycleContext(CyclePorts ports, CycleFolders folders);
    CycleContext(const CycleContext&) = delete;
    CycleContext& operator=(const CycleContext&) = delete;

    CyclePorts p;
    const CycleFolders folders;
    MessageCenter center;
    DeliveryWindow delivery;
    CheckTimer timer;
    CheckOutcome outcome;
    RunMarks marks;

    // One empty message list per configured account, in account order.
    void CreateAllMsgLists();
    // The list of an account (accounts added after start get theirs on
    // first use); null for no account.
    TTavMsgList* AccountList(int account);

    // A progress text where its kind shows it, in the delivery window and
    // the status bar.
    void DisplayProgressMessage(const std::string& text, ProgressKind kind);
    // The account of a queue row; -1 for none.
    int QueueAccount(std::size_t row) const;
    // The stored full address of an account; empty for no account.
    std::string AddressOf(int account) const;
    // "what failed: why", with the POP3 client's account of the failure.
    std::string FailureReason(const std::string& what) const;
    // Whether a run may start now, by the one rule every window asks too.
    bool MayStart(Command command) const;
    // Back to idle after a check: cursor, headers, timer and the idle look.
    void Doendretrieval();
    // The tray and section header show whether the lists hold entries.
    void IdleLook();

  private:
    std::vector<std::unique_ptr<TTavMsgList>> lists_;
};

}  // namespace orvel
