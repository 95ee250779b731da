// orvel's first start offers the wizard only on a store nobody has set up.
#include "setup/first_start.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/store_layout.hpp"
#include "platform/scripted_prompt.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel::setup {
namespace {

// Four store files are tried: one that does not exist, one opened but never given a key, one
// holding the accounts key, and one whose bytes are not a store.
TEST(FirstStart, OnlyAStoreNeverSetUpIsOfferedToTheWizard) {
    const std::string folder = test::FreshFolder("first");
    const std::string missing = folder + "missing.sqlite";
    EXPECT_TRUE(StoreNeverSetUp(missing));
    // If checking created the file, a later check would find an empty store where there was none.
    EXPECT_FALSE(std::filesystem::exists(missing));  // looking creates nothing

    const std::string empty = folder + "empty.sqlite";
    ASSERT_TRUE(store::SettingsStore::Open(empty));
    EXPECT_TRUE(StoreNeverSetUp(empty));

    const std::string used = folder + "used.sqlite";
    {
        auto s = store::SettingsStore::Open(used);
        // Creating the accounts key is enough to mark the store as used. The inner scope closes
        // the store before it is checked.
        ASSERT_TRUE(s->OpenKey(store::Root::CurrentUser, config::kAccountsKey, true));
    }
    EXPECT_FALSE(StoreNeverSetUp(used));

    const std::string broken = folder + "broken.sqlite";
    test::WriteFile(broken, "not a store");
    // A file that cannot be opened as a store is treated as set up, so the wizard is not offered.
    EXPECT_FALSE(StoreNeverSetUp(broken));
}

// An empty string from the launcher means the start worked. Any other text is shown as one
// message, and OfferSetupWizard returns false even though the launcher ran.
TEST(FirstStart, YesStartsTheWizardNoGoesOnAndAFailureIsTold) {
    const std::string store = test::FreshFolder("offer") + "store.sqlite";
    struct Case {
        Answer answer;
        std::string failure;
        bool started;
        int starts;
        std::size_t messages;
    } cases[] = {{Answer::Yes, "", true, 1, 0},
                 {Answer::No, "", false, 0, 0},
                 {Answer::Yes, "OrvelWiz: No such file or directory", false, 1, 1}};
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        prompt.answers = {c.answer};
        int starts = 0;
        // The launcher counts its calls, so "No" (never called) can be told apart from a failed
        // start (called once).
        EXPECT_EQ(OfferSetupWizard(prompt, store,
                                   [&] {
                                       ++starts;
                                       return c.failure;
                                   }),
                  c.started);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(prompt.Count("yesno"), 1u);
        EXPECT_EQ(prompt.shown.front().text, kRunWizardQuestion);
        EXPECT_EQ(prompt.Count("message"), c.messages);
    }
    // A store in use is never asked about.
    {
        auto s = store::SettingsStore::Open(store);
        // Once a settings key exists, the store no longer counts as never set up, and not even the
        // question is shown.
        ASSERT_TRUE(s->OpenKey(store::Root::CurrentUser, config::kSettingsKey, true));
    }
    ScriptedPrompt prompt;
    EXPECT_FALSE(OfferSetupWizard(prompt, store, [] { return std::string(); }));
    EXPECT_EQ(prompt.shown.size(), 0u);
}

}  // namespace
}  // namespace orvel::setup
