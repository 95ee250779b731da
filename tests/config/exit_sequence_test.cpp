/*
 * Checks that SaveAllAndEverything runs three hooks in a fixed order (deletion report, bouncing
 * report, lists) and writes accounts, settings and bouncing values to the store. A step that
 * returns false or throws is named in the optional `failed` list and makes the call return false,
 * but the saves after it still happen. Steps builds the hooks and records which ones ran, and
 * StoreFixture gives each case a fresh store.
 */
#include "config/exit_sequence.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "config/option_table.hpp"
#include "config/options_io.hpp"
#include "config_fixture.hpp"

namespace orvel::config {
namespace {

using test_support::StoreFixture;

// Each hook appends its name to `ran`. The hook whose name equals `failing` returns false, or
// throws if `throws` is set; with `failing` empty, every hook succeeds.
struct Steps {
    std::vector<std::string> ran;
    std::string failing;
    bool throws = false;  // the failing step throws instead of saying so
    ExitHooks Hooks() {
        // The hooks capture `this`, so the Steps object must outlive the ExitHooks it returns.
        auto step = [this](const char* name) {
            return [this, name] {
                ran.emplace_back(name);
                if (failing == name && throws) throw std::runtime_error("disk full");
                // Compares string contents, since `failing` is a std::string and `name` is a
                // literal.
                return failing != name;
            };
        };
        return {step("deletion report"), step("bouncing report"), step("lists")};
    }
};

TEST(ExitSequence, RunsEveryStepInOrder) {
    StoreFixture f;
    Options o;
    AccountBook book;
    // Loads the book from the empty store so the test has account slots to fill; the scripted
    // prompt answers anything the load asks.
    GetAccoundata(*f.store, book, f.prompt);
    book.accounts[0].full_address = "me@x.org";
    o.bouncing.smtp_host = "smtp.x.org";
    Steps steps;
    ASSERT_TRUE(SaveAllAndEverything(*f.store, o, book, steps.Hooks()));
    EXPECT_EQ(steps.ran, (std::vector<std::string>{"deletion report", "bouncing report", "lists"}));
    // The first account is saved under the "#1" subkey of the accounts key.
    EXPECT_EQ(
        f.store->ReadString(f.Key((std::string(kAccountsKey) + "\\#1").c_str()), "Full Address"),
        "me@x.org");
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "Current Account"), kStandardProfile);
    EXPECT_EQ(f.store->ReadString(f.Key(kBouncingKey), "SMTP Host"), "smtp.x.org");

    // With both report options unticked no report is written.
    o.settings.generate_bouncing_report = false;
    // With both report flags off, only the "lists" hook is called.
    o.settings.generate_deletion_report = false;
    steps.ran.clear();
    ASSERT_TRUE(SaveAllAndEverything(*f.store, o, book, steps.Hooks()));
    EXPECT_EQ(steps.ran, (std::vector<std::string>{"lists"}));
}

// A step that fails, or throws, costs only itself: the saves after it happen.
TEST(ExitSequence, AFailedStepDoesNotStopTheSavesAfterIt) {
    const std::vector<std::string> every = {"deletion report", "bouncing report", "lists"};
    // Each report step is run once failing by its return value and once by throwing, which makes
    // four fresh runs.
    for (const char* failing : {"deletion report", "bouncing report"}) {
        for (const bool throws : {false, true}) {
            SCOPED_TRACE(std::string(failing) + (throws ? " throws" : " fails"));
            StoreFixture f;
            Steps steps;
            steps.failing = failing;
            steps.throws = throws;
            Options o;
            // A non-default TimeBar shows that the settings save still ran after the failed step.
            o.settings.time_bar = 9;
            std::vector<std::string> failed;
            EXPECT_FALSE(SaveAllAndEverything(*f.store, o, AccountBook{}, steps.Hooks(), &failed));
            EXPECT_EQ(failed, std::vector<std::string>{failing});
            EXPECT_EQ(steps.ran, every);
            EXPECT_EQ(f.store->ReadInteger(f.Key(kSettingsKey), "TimeBar"), 9);
            // The bouncing key holds one value for each BouncingEntries() entry.
            EXPECT_EQ(f.ValueNames(kBouncingKey).size(), BouncingEntries().size());
        }
    }
    // A failed settings save: the bouncing group and the list files are still saved.
    StoreFixture f;
    // Writing "Show Tip" aborts, so the settings save fails and is reported as "settings".
    f.RefuseWritesOf("Show Tip");
    Steps steps;
    std::vector<std::string> failed;
    EXPECT_FALSE(SaveAllAndEverything(*f.store, Options{}, AccountBook{}, steps.Hooks(), &failed));
    EXPECT_EQ(failed, std::vector<std::string>{"settings"});
    EXPECT_EQ(steps.ran, every);
    EXPECT_EQ(f.ValueNames(kBouncingKey).size(), BouncingEntries().size());
}

}  // namespace
}  // namespace orvel::config
