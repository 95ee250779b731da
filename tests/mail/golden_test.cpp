// Whole messages in, the parse summary of orvel-check out, compared with the
// summaries kept next to them (golden/<name>.json). A change in any field,
// part, attachment or link shows up here and in review as a diff of those
// files. ORVEL_UPDATE_GOLDEN=1 rewrites them from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.hpp"
#include "common/text.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

TEST(Golden, ParseSummariesOfWholeMessages) {
    const fs::path dir = fs::path(ORVEL_SOURCE_DIR) / "tests/mail/golden";
    const bool update = std::getenv("ORVEL_UPDATE_GOLDEN") != nullptr;
    const fs::path before = fs::current_path();
    fs::current_path(dir);  // so that "file" holds the bare name
    std::size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".eml") continue;
        const std::string name = entry.path().filename().string();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = cli::RunParse({name});
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << name;
        nlohmann::ordered_json got = nlohmann::ordered_json::parse(out);
        got["messages"] = SplitLines(err);  // what the user would have been shown
        const fs::path golden = fs::path(entry.path()).replace_extension(".json");
        if (update) test::WriteFile(golden.string(), got.dump(1) + "\n");
        const auto want = nlohmann::ordered_json::parse(test::ReadFile(golden.string()));
        EXPECT_EQ(got.dump(1), want.dump(1)) << name;
        ++checked;
    }
    fs::current_path(before);
    EXPECT_GE(checked, 3u);
}

}  // namespace
}  // namespace orvel
