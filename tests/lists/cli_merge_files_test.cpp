// orvel-check analyze and run read the lists as orvel has them, merge files
// included, but save no list: the merge files and the list files must come
// out of either command as they went in, or their entries would be lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_env.hpp"

namespace orvel {
namespace {
namespace fs = std::filesystem;

struct FileState {
    std::string bytes;
    ino_t inode = 0;  // a rewrite, even with the same bytes, gives a new file
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> Snapshot(const std::string& folder) {
    std::map<std::string, FileState> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        files[e.path().filename()] = {test::ReadFile(e.path()), st.st_ino};
    }
    return files;
}

TEST(CliMergeFiles, AnalyzeAndRunLeaveMergeAndListFilesAsTheyWere) {
    const std::string app = test::FreshFolder("app");
    const std::string data = std::string(ORVEL_SOURCE_DIR) + "/data/";
    for (const char* f : {"Forbidden.orvel", "Protected.orvel", "Overbid.orvel", "Overtect.orvel",
                          "spammers.orvel", "newsletters.orvel"})
        fs::copy_file(data + f, app + f);
    test::WriteFile(app + "AddBid.orvel", "casino\r\n");
    test::WriteFile(app + "AddTect.orvel", "dear customer\r\n");
    const std::string message = test::FreshFolder("msg") + "m.eml";
    // Protected by the merge file's entry: shows that analyze used it.
    test::WriteFile(message, "From: a@b.example\r\nSubject: Dear customer\r\n\r\nhello\r\n");

    const auto before = Snapshot(app);
    const std::string env =
        "ORVEL_HOME='" + app + "' ORVEL_STORE='" + test::FreshFolder("store") + "store.sqlite' ";
    const auto analyzed =
        test::RunCommand(env + "'" ORVEL_CHECK_BIN "' analyze '" + message + "' 2>/dev/null");
    EXPECT_EQ(analyzed.status, 0);
    EXPECT_NE(analyzed.out.find("\"list\":\"Filtered Mail\""), std::string::npos) << analyzed.out;
    EXPECT_NE(analyzed.out.find("[OVERTECT: dear customer]"), std::string::npos) << analyzed.out;
    EXPECT_EQ(Snapshot(app), before);

    // No account is set up, so run stops after loading; exit 1 says so.
    const auto ran = test::RunCommand(env + "'" ORVEL_CHECK_BIN "' run </dev/null 2>&1");
    EXPECT_EQ(ran.status, 1) << ran.out;
    auto after = Snapshot(app);
    after.erase("incremental.ref");  // run's own file
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace orvel
