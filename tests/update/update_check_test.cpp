// orvel's update check: the start-up offer and the listing of the
// web-updates page against a scripted server.
#include "update/update_check.hpp"

#include <gtest/gtest.h>

#include "fake_http.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel::update {
namespace {

constexpr char kOneItem[] =
    "[CurrentVersion]\r\nversion=150\r\ntime=20030717\r\nSections=Spammers List\r\n"
    "[Spammers List]\r\nName=spammers.orvel\r\ntime=20030717\r\n";

class UpdateCheckTest : public ::testing::Test {
  protected:
    std::string folder = test::FreshFolder("program");
    test::FakeHttp http;
    ScriptedPrompt prompt;
    UpdateSettings settings{"https://updates.test/", test::kTestPublicKey};
};

TEST_F(UpdateCheckTest, ListingGivesFourLinesAndAgainTheSame) {
    http.ServeVersionFile(settings, kOneItem);
    const StringList expected = {
        "Currently available on updates.test are the following updates:",
        "Full Install version 1.5.0 dated :2003/07/17",
        "Spammers List for ALL Users, dated 2003/07/17",
        "Use Updater to download the upgrades to your computer...",
    };
    EXPECT_EQ(GetInfoFromServer(http, settings, folder, prompt), expected);
    EXPECT_EQ(GetInfoFromServer(http, settings, folder, prompt), expected);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(test::ReadFile(folder + "Orveltemp.ini"), kOneItem);
}

TEST_F(UpdateCheckTest, ListingFailuresAreTold) {
    http.offline = true;
    EXPECT_TRUE(GetInfoFromServer(http, settings, folder, prompt).empty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              "Connection with BRENNIX' server failed!\rPlease retry later...");

    // An empty "Sections": the two lines before it stay.
    http.offline = false;
    prompt.shown.clear();
    http.ServeVersionFile(settings, "[CurrentVersion]\nversion=150\ntime=20030717\n");
    EXPECT_EQ(GetInfoFromServer(http, settings, folder, prompt).size(), 2u);
    EXPECT_EQ(prompt.shown.size(), 1u);

    // A version file someone else signed lists nothing.
    prompt.shown.clear();
    http.ServeVersionFile(settings, kOneItem);
    settings.releaseKey = test::kOtherPublicKey;
    EXPECT_TRUE(GetInfoFromServer(http, settings, folder, prompt).empty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("no valid signature"), std::string::npos);
}

TEST_F(UpdateCheckTest, StartUpOffersOnlyANewerSignedRelease) {
    http.ServeVersionFile(settings, kOneItem);
    EXPECT_EQ(GetCurrentVersion(http, settings, folder), "150");
    EXPECT_EQ(test::ReadFile(folder + "temp.ini"), kOneItem);
    EXPECT_FALSE(OfferNewerRelease(http, settings, folder, prompt, 150));
    EXPECT_TRUE(prompt.shown.empty());

    prompt.answers = {Answer::Yes};
    EXPECT_TRUE(OfferNewerRelease(http, settings, folder, prompt, 149));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              "A newer version of Brennix' Orvel is\ravailable from our server. Download it "
              "now?");

    // No connection, or a forged file: silence.
    prompt.shown.clear();
    settings.releaseKey = test::kOtherPublicKey;
    EXPECT_EQ(GetCurrentVersion(http, settings, folder), "");
    EXPECT_FALSE(OfferNewerRelease(http, settings, folder, prompt, 1));
    http.offline = true;
    EXPECT_FALSE(OfferNewerRelease(http, settings, folder, prompt, 1));
    EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
}  // namespace orvel::update
