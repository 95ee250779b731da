// The HTTPS client and the updater against a private HTTPS server on
// loopback: the certificate check, error pages, a silent server, a signed
// version file with good, tampered and badly named items, and "Abort
// Download" while a slow file arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/scripted_prompt.hpp"
#include "release_items.hpp"
#include "support/server_env.hpp"
#include "support/temp_env.hpp"
#include "test_keys.hpp"
#include "update/http_client.hpp"
#include "update/release_signature.hpp"
#include "update/update_check.hpp"
#include "update/updater_model.hpp"
#include "update/version_info.hpp"

namespace orvel::update {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> ServerEnv() { return test::ServerEnv("ORVEL_HTTPS_ENV"); }

class UpdateHttpsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env = ServerEnv();
        ASSERT_FALSE(env["BASE"].empty()) << "the HTTPS server fixture is not running";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        site = env["WWW"] + "/" + name + "/";
        fs::remove_all(site);
        fs::create_directories(site + "updates/files");
        settings = {env["BASE"] + name + "/", test::kTestPublicKey};
        http.caFile = env["CA_FILE"];
        http.stallTimeoutMs = 1000;
    }

    // The signed version file of `items`, with their files where the name allows.
    using Item = test::ReleaseItem;
    void Publish(const std::vector<Item>& items) {
        for (const Item& item : items)
            if (item.name.find('/') == std::string::npos)
                test::WriteFile(site + "updates/files/" + item.name, item.bytes);
        const std::string ini = test::VersionFileText(items);
        test::WriteFile(site + "orvelver.ini", ini);
        test::WriteFile(site + "orvelver.ini.sig", *SignRelease(ini, test::kTestPrivateKey));
    }

    std::map<std::string, std::string> env;
    std::string site;
    UpdateSettings settings;
    HttpSettings http;
    std::string folder = test::FreshFolder("program");
    ScriptedPrompt prompt;
};

TEST_F(UpdateHttpsTest, GetsFilesOverCheckedTls) {
    test::WriteFile(site + "hello.txt", "hello over TLS");
    NullEventPump pump;
    HttpClient client(http, pump);
    std::string text;
    ASSERT_TRUE(GetText(client, settings.server + "hello.txt", text, 1024).Ok());
    EXPECT_EQ(text, "hello over TLS");

    // An error page is a failed GET whose body nobody sees.
    const HttpResult missing = GetText(client, settings.server + "missing.txt", text, 1024);
    EXPECT_EQ(missing.outcome, HttpOutcome::HttpError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(text, "");

    // A certificate from an authority we were not told to trust.
    HttpSettings strange = http;
    strange.caFile = test::FreshFolder("ca") + "other.pem";
    test::WriteFile(strange.caFile, "");
    HttpClient untrusting(strange, pump);
    EXPECT_EQ(GetText(untrusting, settings.server + "hello.txt", text, 1024).outcome,
              HttpOutcome::Unreachable);

    // Plain HTTP is not spoken.
    std::string plain = settings.server;
    plain.replace(0, 5, "http");
    EXPECT_EQ(GetText(client, plain + "hello.txt", text, 1024).outcome, HttpOutcome::Unreachable);
    // A text larger than allowed is refused.
    EXPECT_EQ(GetText(client, settings.server + "hello.txt", text, 4).outcome,
              HttpOutcome::SinkFailed);
}

TEST_F(UpdateHttpsTest, ASilentServerEndsWithinItsTimeWhileTheWindowLives) {
    int pumps = 0;
    CallbackEventPump pump([&pumps] { ++pumps; });
    http.connectTimeoutMs = 1500;
    HttpClient client(http, pump);
    std::string text;
    // Silent from the start: the TLS handshake never ends.
    auto start = std::chrono::steady_clock::now();
    HttpResult got = GetText(client, "https://" + env["STALL"] + "/orvelver.ini", text, 1024);
    EXPECT_EQ(got.outcome, HttpOutcome::Unreachable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_GT(pumps, 5);

    // Silent after the first bytes of a file.
    test::WriteFile(site + "big.bin", std::string(4096, 'x'));
    std::string hang = settings.server;
    hang.insert(env["BASE"].size(), "hang/");
    start = std::chrono::steady_clock::now();
    got = GetText(client, hang + "big.bin", text, 8192);
    EXPECT_EQ(got.outcome, HttpOutcome::Unreachable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(UpdateHttpsTest, UpdaterInstallsTheGoodAndRefusesTheRest) {
    test::WriteFile(folder + "spammers.orvel", "old list");
    test::WriteFile(folder + "words.orvel", "old words");
    Publish({{"Spammers", "spammers.orvel", "new list", ""},
             {"Words", "words.orvel", "tampered words", Sha256Hex("real words")},
             {"Escape", "../escape.orvel", "x", ""}});
    NullEventPump pump;
    HttpClient client(http, pump);
    UpdaterModel model(UpdaterPorts{prompt, client, folder, settings});
    ASSERT_TRUE(model.GetInfoFromServer());
    EXPECT_EQ(model.serverColumnCaption(), "On " + ServerHost(settings));
    ASSERT_EQ(model.rows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) model.SetTicked(i, true);
    model.UpdateSelection();
    EXPECT_EQ(test::ReadFile(folder + "spammers.orvel"), "new list");
    EXPECT_EQ(test::ReadFile(folder + "spammers.orvel.ovb"), "old list");
    EXPECT_EQ(test::ReadFile(folder + "words.orvel"), "old words");
    EXPECT_FALSE(fs::exists(folder + "words.orvel.ovb"));
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "escape.orvel"));
    EXPECT_EQ(model.filesFetched(), 1);
    EXPECT_EQ(prompt.shown.back().text, "Update completed. Please restart Orvel");

    // The listing of orvel reads the same server.
    prompt.shown.clear();
    const StringList lines = update::GetInfoFromServer(client, settings, folder, prompt);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "Spammers for ALL Users, dated 2003/08/01");
}

TEST_F(UpdateHttpsTest, ABadSignatureListsAndInstallsNothing) {
    Publish({{"Spammers", "spammers.orvel", "new list", ""}});
    std::string ini = test::ReadFile(site + "orvelver.ini");
    ini.replace(ini.find("version=150"), 11, "version=999");
    test::WriteFile(site + "orvelver.ini", ini);
    NullEventPump pump;
    HttpClient client(http, pump);
    UpdaterModel model(UpdaterPorts{prompt, client, folder, settings});
    EXPECT_FALSE(model.GetInfoFromServer());
    EXPECT_TRUE(model.rows().empty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("no valid signature"), std::string::npos);
    EXPECT_EQ(GetCurrentVersion(client, settings, folder), "");
}

TEST_F(UpdateHttpsTest, AbortDuringTheFirstOfTwoSlowDownloads) {
    test::WriteFile(folder + "a.orvel", "old a");
    test::WriteFile(folder + "b.orvel", "old b");
    Publish({{"A", "a.orvel", std::string(64 * 200, 'a'), ""}, {"B", "b.orvel", "new b", ""}});
    // Everything through the slow path: 64 bytes every 50 ms.
    settings.server = env["BASE"] + "slow/" + settings.server.substr(env["BASE"].size());
    UpdaterModel* running = nullptr;
    CallbackEventPump pump([&running] {
        if (running && running->progressPosition() >= 128) running->AbortDownload();
    });
    HttpClient client(http, pump);
    UpdaterModel model(UpdaterPorts{prompt, client, folder, settings});
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    model.SetTicked(1, true);
    running = &model;
    const auto start = std::chrono::steady_clock::now();
    model.UpdateSelection();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(model.status(), "Operation aborted");
    EXPECT_EQ(test::ReadFile(folder + "a.orvel"), "old a");
    EXPECT_EQ(test::ReadFile(folder + "b.orvel"), "old b");
    EXPECT_FALSE(fs::exists(folder + "a.orvel.ovb"));
    for (const auto& shown : prompt.shown)
        EXPECT_NE(shown.text, "Update completed. Please restart Orvel");
}

TEST_F(UpdateHttpsTest, NoConnection) {
    settings.server = "https://127.0.0.1:1/";
    NullEventPump pump;
    HttpClient client(http, pump);
    UpdaterModel model(UpdaterPorts{prompt, client, folder, settings});
    EXPECT_FALSE(model.GetInfoFromServer());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              "Connection with BRENNIX' server failed!\rPlease retry later...");
    prompt.shown.clear();
    EXPECT_TRUE(update::GetInfoFromServer(client, settings, folder, prompt).empty());
    EXPECT_FALSE(OfferNewerRelease(client, settings, folder, prompt, 1));
    EXPECT_EQ(prompt.shown.size(), 1u);
}

}  // namespace
}  // namespace orvel::update
