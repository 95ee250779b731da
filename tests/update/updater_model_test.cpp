// OrvelUp's rules against a scripted server: the listing, the run over the
// ticked items with their backups, and every way a download must not
// become an installed or started file.
#include "update/updater_model.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fake_http.hpp"
#include "platform/scripted_prompt.hpp"
#include "release_items.hpp"
#include "support/temp_env.hpp"

namespace orvel::update {
namespace {

namespace fs = std::filesystem;

using Item = test::ReleaseItem;

class UpdaterModelTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, and the helpers below join file names to it by plain string
    // concatenation.
    std::string folder = test::FreshFolder("program");
    test::FakeHttp http;
    ScriptedPrompt prompt;
    // Collects every path the model asks to start instead of running it, so a test can check what
    // would have been launched.
    std::vector<std::string> started;
    UpdateSettings settings{"https://updates.test/orvel/", test::kTestPublicKey};

    // Builds a model whose program starter only records the path and returns an empty string, and
    // whose date formatter returns one fixed text for any time, so listed local dates are
    // predictable.
    UpdaterModel Model() {
        UpdaterPorts ports{prompt, http, folder, settings};
        ports.startProgram = [this](const std::string& path) {
            started.push_back(path);
            return std::string();
        };
        ports.shortDate = [](std::time_t) { return std::string("13/12/2026"); };
        return UpdaterModel(std::move(ports));
    }

    // Publishes each item's bytes, then a version file built from the same list, so the listing
    // and the served files agree.
    void Serve(const std::vector<Item>& items) {
        for (const Item& item : items) http.ServeItem(settings, item.name, item.bytes);
        http.ServeVersionFile(settings, test::VersionFileText(items));
    }

    std::string Local(const std::string& name) { return test::ReadFile(folder + name); }
    bool Exists(const std::string& name) { return fs::exists(folder + name); }
    // Counts leftover ".temp" files; every run, whether it succeeds, fails or is aborted, is
    // expected to leave none.
    std::size_t TempFiles() {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".temp";
        return n;
    }
    // Keeps only the texts of shown prompts, in the order they were shown, for whole-list
    // comparisons.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& s : prompt.shown) texts.push_back(s.text);
        return texts;
    }
};

TEST_F(UpdaterModelTest, ListsItemsWithLocalAndServerDates) {
    test::WriteFile(folder + "spammers.orvel", "old");
    Serve({{"Spammers", "spammers.orvel", "new"}, {"Words", "words.orvel", "w"}});
    UpdaterModel model = Model();
    // Before any fetch the status holds its initial text.
    EXPECT_EQ(model.status(), "Gauge is ready");
    ASSERT_TRUE(model.GetInfoFromServer());
    ASSERT_EQ(model.rows().size(), 2u);
    EXPECT_EQ(model.rows()[0].caption, "Spammers");
    // The local file exists, so its date comes through the fixed formatter; the server date is the
    // item's time in slashed form.
    EXPECT_EQ(model.rows()[0].localDate, "13/12/2026");
    EXPECT_EQ(model.rows()[0].serverDate, "2003/08/01");
    // The second item has no local copy.
    EXPECT_EQ(model.rows()[1].localDate, "No such file");
    EXPECT_EQ(model.versionCaption(), "Version on server is: 1.5.0");
    EXPECT_EQ(model.serverColumnCaption(), "On updates.test");
    EXPECT_EQ(model.status(), "Connection with BRENNIX' server OK");
    // A good listing leaves a copy of the version file in the folder, starting with its first
    // section header.
    EXPECT_EQ(Local("Orveltemp.ini").substr(0, 16), "[CurrentVersion]");
    // A listing that succeeds shows no message.
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(UpdaterModelTest, NoConnectionOrABadSignatureListsNothing) {
    // Every request fails, so the listing ends with exactly one connection message.
    http.offline = true;
    EXPECT_FALSE(Model().GetInfoFromServer());
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Connection with BRENNIX' server failed!\rPlease retry later..."});

    http.offline = false;
    prompt.shown.clear();
    Serve({{"Spammers", "spammers.orvel", "new"}});
    // Signed by another key than the one the settings trust.
    settings.releaseKey = test::kOtherPublicKey;
    UpdaterModel model = Model();
    EXPECT_FALSE(model.GetInfoFromServer());
    EXPECT_TRUE(model.rows().empty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("no valid signature"), std::string::npos);
    // A version file that fails its signature check is not kept in the folder.
    EXPECT_FALSE(Exists("Orveltemp.ini"));

    // Unsigned: the signature file is missing.
    settings.releaseKey = test::kTestPublicKey;
    // Dropping the signature reply leaves the version file served but unsigned, which must list
    // nothing as well.
    http.replies.erase(ServerUrl(settings, kSignatureFile));
    EXPECT_FALSE(Model().GetInfoFromServer());
}

TEST_F(UpdaterModelTest, NothingTickedFetchesNothing) {
    Serve({{"Spammers", "spammers.orvel", "new"}});
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    // Forgets the listing's requests so that only the run's own would show.
    http.asked.clear();
    model.UpdateSelection();
    EXPECT_TRUE(http.asked.empty());
    EXPECT_TRUE(prompt.shown.empty());
    // With no row ticked the run shows the progress display yet requests nothing and shows no
    // message.
    EXPECT_TRUE(model.progressVisible());
}

TEST_F(UpdaterModelTest, UpdateKeepsBackupAndTheSecondUpdateAsksFirst) {
    test::WriteFile(folder + "spammers.orvel", "old");
    Serve({{"Spammers", "spammers.orvel", "new list"}});
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    model.UpdateSelection();
    // The download replaces the file under its name, and the previous contents move to the name
    // plus ".ovb".
    EXPECT_EQ(Local("spammers.orvel"), "new list");
    EXPECT_EQ(Local("spammers.orvel.ovb"), "old");
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Previous file saved to backup file \"spammers.orvel.ovb\" in "
                              "Orvel folder...",
                              "Update completed. Please restart Orvel"}));
    // Only the one installed file is counted.
    EXPECT_EQ(model.filesFetched(), 1);
    // A data file is not started.
    EXPECT_TRUE(started.empty());

    // Again: a backup exists, so the user is asked; No ends the run untouched.
    prompt.shown.clear();
    // The scripted prompt answers the next question with No.
    prompt.answers = {Answer::No};
    http.asked.clear();
    model.UpdateSelection();
    ASSERT_GE(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              "Warning: Could not back up spammers.orvel\rDelete the existing backup file and "
              "continue?");
    // Declining is the only message: the run ends before any request and the old backup stays as
    // it was.
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(http.asked.empty());
    EXPECT_EQ(Local("spammers.orvel.ovb"), "old");

    // Yes: the old backup gives way to the file it replaces.
    prompt.answers = {Answer::Yes};
    // New local contents show that the backup taken after Yes holds the file being replaced, not
    // the earlier backup.
    test::WriteFile(folder + "spammers.orvel", "second");
    model.UpdateSelection();
    EXPECT_EQ(Local("spammers.orvel"), "new list");
    EXPECT_EQ(Local("spammers.orvel.ovb"), "second");
}

TEST_F(UpdaterModelTest, RefusedItemsLeaveTheOldFileAndStartNothing) {
    test::WriteFile(folder + "orvel", "old program");
    test::WriteFile(folder + "words.orvel", "old words");
    // The first item's recorded checksum is of other bytes than those served; the second and third
    // names point outside the folder; the fourth is listed with empty bytes and an empty fourth
    // field.
    Serve({{"Program", "orvel", "evil program", Sha256Hex("good program")},
           {"Escape", "../escape", "x"},
           {"Absolute", "/tmp/abs", "x"},
           {"Missing", "words.orvel", "", ""}});
    // The error page the server sends for the missing file is no file.
    http.ServeItem(settings, "words.orvel", "<html>Not Found</html>", 404);
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    // Ticks every listed row.
    for (std::size_t i = 0; i < model.rows().size(); ++i) model.SetTicked(i, true);
    http.asked.clear();
    model.UpdateSelection();

    EXPECT_EQ(Local("orvel"), "old program");
    EXPECT_FALSE(Exists("orvel.ovb"));
    EXPECT_EQ(Local("words.orvel"), "old words");
    EXPECT_FALSE(Exists("words.orvel.ovb"));
    // "../escape" would resolve to the folder's parent, where nothing may appear.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "escape"));
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(TempFiles(), 0u);
    // Neither odd name was asked for; the tampered and the missing file were.
    EXPECT_EQ(http.asked,
              (std::vector<std::string>{"https://updates.test/orvel/updates/files/orvel",
                                        "https://updates.test/orvel/updates/files/words.orvel"}));
    // Messages follow row order: checksum mismatch, the two refused names, then the failed
    // download.
    const auto texts = Messages();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("does not match the checksum"), std::string::npos);
    EXPECT_NE(texts[1].find("\"../escape\", which is no plain file name"), std::string::npos);
    EXPECT_NE(texts[2].find("\"/tmp/abs\", which is no plain file name"), std::string::npos);
    EXPECT_EQ(texts[3].substr(0, 15), "Download failed");
    // None of the four items counts as fetched.
    EXPECT_EQ(model.filesFetched(), 0);
}

TEST_F(UpdaterModelTest, AnItemWithoutChecksumIsNotDownloaded) {
    // A hand-written version file whose only item has a name but no SHA256 key.
    http.ServeVersionFile(settings,
                          "[CurrentVersion]\nSections=Words\n[Words]\nName=words.orvel\n");
    http.ServeItem(settings, "words.orvel", "w");
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    model.UpdateSelection();
    // The file is refused before anything is written, with a single message about the missing
    // checksum.
    EXPECT_FALSE(Exists("words.orvel"));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("no SHA256 checksum"), std::string::npos);
}

TEST_F(UpdaterModelTest, OwnExecutablesStartOnlyAfterTheyAreInPlace) {
    test::WriteFile(folder + "OrvelWiz", "old wizard");
    // Gives the old wizard a mode other than a new file's, so the test can see whether it is
    // carried over.
    chmod((folder + "OrvelWiz").c_str(), 0750);
    Serve({{"Wizard", "OrvelWiz", "new wizard"}, {"Lists", "lists.orvel", "l"}});
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    model.SetTicked(1, true);
    model.UpdateSelection();
    // Only the wizard is started, under its path in the folder; the data file ticked with it is
    // not.
    EXPECT_EQ(started, std::vector<std::string>{folder + "OrvelWiz"});
    EXPECT_EQ(Local("OrvelWiz"), "new wizard");
    struct stat st {};
    ASSERT_EQ(stat((folder + "OrvelWiz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);  // the mode of the file it replaced
    ASSERT_EQ(stat((folder + "lists.orvel").c_str(), &st), 0);
    // A file that replaced nothing gets mode 0644.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // Both files count, the started one included.
    EXPECT_EQ(model.filesFetched(), 2);
}

TEST_F(UpdaterModelTest, AbortDuringTheFirstOfTwoEndsTheRun) {
    test::WriteFile(folder + "a.orvel", "old a");
    test::WriteFile(folder + "b.orvel", "old b");
    // a.orvel's bytes are meant to arrive in more than one piece, so the abort below fires in the
    // middle of its download.
    Serve({{"A", "a.orvel", "new a, long enough for pieces"}, {"B", "b.orvel", "new b"}});
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    model.SetTicked(1, true);
    // Aborts from inside the transfer after a piece of a.orvel arrives, as a user stopping the
    // download would.
    http.afterPiece = [&](const std::string& url) {
        if (url.ends_with("a.orvel")) model.AbortDownload();
    };
    http.asked.clear();
    model.UpdateSelection();
    EXPECT_EQ(model.status(), "Operation aborted");
    EXPECT_EQ(Local("a.orvel"), "old a");
    EXPECT_EQ(Local("b.orvel"), "old b");
    // Neither file lost its place to a backup, and b was never asked for.
    EXPECT_FALSE(Exists("a.orvel.ovb"));
    EXPECT_FALSE(Exists("b.orvel.ovb"));
    // Only a.orvel was requested; the abort ends the run before b.orvel.
    EXPECT_EQ(http.asked.size(), 1u);
    // The abort shows as a single download failure message.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Download failed"});
    EXPECT_EQ(TempFiles(), 0u);
    // The model is no longer running once UpdateSelection returns.
    EXPECT_FALSE(model.running());

    // The next run starts afresh.
    http.afterPiece = nullptr;
    prompt.shown.clear();
    // The same rows are still ticked; this run installs both files, so the aborted state does not
    // carry over.
    model.UpdateSelection();
    EXPECT_EQ(Local("a.orvel"), "new a, long enough for pieces");
    EXPECT_EQ(Local("b.orvel"), "new b");
}

TEST_F(UpdaterModelTest, AFailedDownloadKeepsTheOldFileUnderItsName) {
    test::WriteFile(folder + "a.orvel", "old a");
    Serve({{"A", "a.orvel", "new a"}});
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    // Going offline after the listing makes the download itself fail.
    http.offline = true;
    model.UpdateSelection();
    EXPECT_EQ(Local("a.orvel"), "old a");
    // No backup is left behind, and the old file keeps its name.
    EXPECT_FALSE(Exists("a.orvel.ovb"));
    EXPECT_EQ(TempFiles(), 0u);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text.substr(0, 15), "Download failed");
}

TEST_F(UpdaterModelTest, ABackupThatCannotBeMadeLeavesTheOldFile) {
    test::WriteFile(folder + "a.orvel", "old a");
    // A folder where the backup would go: the move onto it fails.
    fs::create_directories(folder + "a.orvel.ovb/inside");
    Serve({{"A", "a.orvel", "new a"}});
    // Yes lets the run go on past the question about the existing backup, to the move that fails.
    prompt.answers = {Answer::Yes};
    UpdaterModel model = Model();
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    model.UpdateSelection();
    EXPECT_EQ(Local("a.orvel"), "old a");
    EXPECT_EQ(TempFiles(), 0u);
    // Nothing is counted when the backup step fails.
    EXPECT_EQ(model.filesFetched(), 0);
}

TEST_F(UpdaterModelTest, AFolderThatCannotBeWrittenIsLeftAlone) {
    test::WriteFile(folder + "a.orvel", "old a");
    Serve({{"A", "a.orvel", "new a"}});
    UpdaterPorts ports{prompt, http, folder, settings};
    // The folder check reports a problem for any path, so the run must stop before any download
    // with one message.
    ports.folderProblem = [](const std::string&) { return std::string("Permission denied"); };
    UpdaterModel model(std::move(ports));
    ASSERT_TRUE(model.GetInfoFromServer());
    model.SetTicked(0, true);
    http.asked.clear();
    model.UpdateSelection();
    EXPECT_TRUE(http.asked.empty());
    EXPECT_EQ(Local("a.orvel"), "old a");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("cannot be written by you"), std::string::npos);
}

}  // namespace
}  // namespace orvel::update
