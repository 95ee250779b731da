/*
 * Builds the LiveSession fixture: a desktop session over fresh program, store and quarantine
 * folders is started without accounts, given one live account per requested mailbox on the Dovecot
 * server, and then has its check cycle started against the recording views and bounce counter.
 * Options and accounts are all set before StartCycle, and the prompt is emptied last so tests see
 * only what follows.
 */
#include "cycle/live_session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cycle/live_support.hpp"
#include "support/temp_env.hpp"

namespace orvel::test {

namespace {

// Each call makes new folders, so no two sessions share a store or quarantine; the list files are
// copied in before the Session is built on these paths.
SessionPaths FreshPaths() {
    SessionPaths paths;
    paths.appPath = FreshFolder("app");
    paths.quarantineFolder = FreshFolder("docs") + "My Quarantined Email/";
    paths.storePath = FreshFolder("store") + "store.sqlite";
    CopyListFiles(paths.appPath);
    return paths;
}

}  // namespace

LiveSession::LiveSession(const DovecotServer& server, const std::vector<std::pair<int, int>>& boxes,
                         EventPump& pump, const std::string& userHint)
    : session(SessionKind::Desktop, {prompt, pump, clock}, FreshPaths()) {
    // The accounts are the test's own: no keyring is asked for passwords.
    setenv("ORVEL_KEYRING", "off", 1);
    // The start skips accounts, so the book filled below holds only the test's own mailboxes.
    session.StartUp({.accounts = false});
    config::Options& options = session.options();
    options.bouncing.all_or_selected = config::kAllSimultaneously;
    options.settings.minimize_to_system_tray = false;
    options.settings.surveillance_level = SurveillanceLevel::High;
    config::AccountBook& book = session.accounts();
    // Account numbers are 1-based, so boxes[0] becomes account 1; a failed AddUser is a test
    // failure, yet the account is still added.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::string user = UniqueUserName(userHint);
        EXPECT_TRUE(server.AddUser(user, "pw", boxes[i].first, boxes[i].second));
        book.accounts.push_back(LiveAccount(server, user, static_cast<int>(i + 1)));
        users.push_back(user);
    }
    book.ShowAccount(0, prompt);
    // The cycle starts only after the options and accounts above are in place.
    session.StartCycle(views.Views(), bounce);
    // The start's own notice (a fresh store) is not what the tests look at.
    prompt.shown.clear();
}

}  // namespace orvel::test
