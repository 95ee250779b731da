#include "config/exit_sequence.hpp"

#include <gtest/gtest.h>

#include "config/options_io.hpp"
#include "config_fixture.hpp"

namespace orvel::config {
namespace {

using test_support::StoreFixture;

struct Steps {
    std::vector<std::string> ran;
    std::string failing;
    ExitHooks Hooks() {
        auto step = [this](const char* name) {
            return [this, name] {
                ran.emplace_back(name);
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
    GetAccoundata(*f.store, book, f.prompt);
    book.accounts[0].full_address = "me@x.org";
    o.bouncing.smtp_host = "smtp.x.org";
    Steps steps;
    ASSERT_TRUE(SaveAllAndEverything(*f.store, o, book, steps.Hooks()));
    EXPECT_EQ(steps.ran, (std::vector<std::string>{"deletion report", "bouncing report", "lists"}));
    EXPECT_EQ(
        f.store->ReadString(f.Key((std::string(kAccountsKey) + "\\#1").c_str()), "Full Address"),
        "me@x.org");
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "Current Account"), kStandardProfile);
    EXPECT_EQ(f.store->ReadString(f.Key(kBouncingKey), "SMTP Host"), "smtp.x.org");

    // With both report options unticked no report is written.
    o.settings.generate_bouncing_report = false;
    o.settings.generate_deletion_report = false;
    steps.ran.clear();
    ASSERT_TRUE(SaveAllAndEverything(*f.store, o, book, steps.Hooks()));
    EXPECT_EQ(steps.ran, (std::vector<std::string>{"lists"}));
}

TEST(ExitSequence, AFailedStepAbandonsTheStepsAfterIt) {
    {
        StoreFixture f;
        Steps steps;
        steps.failing = "deletion report";
        EXPECT_FALSE(SaveAllAndEverything(*f.store, Options{}, AccountBook{}, steps.Hooks()));
        EXPECT_EQ(steps.ran, (std::vector<std::string>{"deletion report"}));
        EXPECT_TRUE(f.ValueNames(kSettingsKey).empty());
    }
    {
        // A failed settings save: no bouncing group, no list files.
        StoreFixture f;
        f.RefuseWritesOf("Show Tip");
        Steps steps;
        EXPECT_FALSE(SaveAllAndEverything(*f.store, Options{}, AccountBook{}, steps.Hooks()));
        EXPECT_EQ(steps.ran, (std::vector<std::string>{"deletion report", "bouncing report"}));
        EXPECT_TRUE(f.ValueNames(kBouncingKey).empty());
    }
}

}  // namespace
}  // namespace orvel::config
