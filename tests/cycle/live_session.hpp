// orvel as it stands after its start, with one account per mailbox on the
// private Dovecot: a desktop session over a fresh program folder holding the
// installed lists, a fresh store and quarantine, and its check cycle bound
// to recording views.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cycle/check_cycle.hpp"
#include "cycle/fakes.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/dovecot_server.hpp"
#include "session/session.hpp"

namespace orvel::test {

struct LiveSession {
    // One account per entry of `boxes`: (message count, first corpus
    // message), all ticked, the first one active; every account checked at
    // once, at the high level, the window never hidden into the tray.
    LiveSession(const DovecotServer& server, const std::vector<std::pair<int, int>>& boxes,
                EventPump& pump, const std::string& userHint = "live");

    ScriptedPrompt prompt;  // holds only what came after the start
    SystemClock clock;
    RecordingViews views;
    CountingBounce bounce;
    Session session;
    StringList users;  // the mailbox of each account

    CheckCycle& cycle() { return *session.cycle(); }
    CheckCycle* operator->() { return session.cycle(); }
};

}  // namespace orvel::test
