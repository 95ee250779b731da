// orvel-check analyze, run as a user would run it: the JSON keys are a
// contract with scripts, so they are checked by name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "common/text.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using CliRun = test::CommandResult;

// Runs the built program through the shell with ORVEL_HOME set to the source tree's data folder.
// Arguments are passed as shell text, so callers quote paths themselves. Standard error is
// discarded, so out holds only standard output.
CliRun Analyze(const std::string& args) {
    // The program folder of the source tree holds the installed lists.
    return test::RunCommand("ORVEL_HOME='" + std::string(ORVEL_SOURCE_DIR) + "/data/' '" +
                            ORVEL_CHECK_PATH + "' analyze " + args + " 2>/dev/null");
}

// A message with a bulk Precedence header, a shouting subject full of money signs, undisclosed
// recipients and one link. The test below expects its reason to start with "<Bulk" and that single
// link to be reported.
const char* const kSpam =
    "From spammer@bulk.example Mon Aug 19 10:00:00 2002\n"
    "From: \"Deals\" <deals@bulk.example>\n"
    "To: undisclosed-recipients:;\n"
    "Subject: !!!! FREE $$$ !!!!\n"
    "Date: Mon, 19 Aug 2002 10:00:00 +0000\n"
    "Precedence: bulk\n"
    "\n"
    "Buy now and save money. Visit www.bulk.example/offer today.\n";

TEST(CliAnalyze, PrintsOneObjectPerFileWithEveryKey) {
    const std::string folder = test::FreshFolder("msgs");
    test::WriteFile(folder + "spam.eml", kSpam);
    // The second file's name and subject hold single bytes above 0x7F that are not valid UTF-8, to
    // show how raw bytes reach the JSON.
    test::WriteFile(folder + "\xE9t\xE9.eml", "Subject: caf\xE9\n\nhello\n");

    // Two files give two output lines: one JSON object per file, in argument order.
    const CliRun r = Analyze("--level high --account me@home.example '" + folder + "spam.eml' '" +
                             folder + "\xE9t\xE9.eml'");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;

    // ordered_json keeps the keys in the order they were printed, so the comparison below checks
    // their order as well as their names.
    const auto j = nlohmann::ordered_json::parse(lines[0]);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "file",         "analysis",    "percentage", "reason",      "comment",
                        "list",         "delete",      "bounce",     "subject",     "from",
                        "sendto",       "cc",          "date_short", "bad_words",   "links",
                        "unsubstrings", "attachments", "text_lines", "virus_alert", "counts"}));
    std::vector<std::string> counts;
    for (const auto& [k, v] : j["counts"].items()) counts.push_back(k);
    EXPECT_EQ(counts,
              (std::vector<std::string>{"total_links", "legit_links", "pictures", "CpteSex",
                                        "CpteHealth", "CpteBargains", "CpteNet", "CptePerso",
                                        "cptejunk", "CpteSpammers", "CpteFinance", "Cptegeneral"}));
    EXPECT_TRUE(j["analysis"].contains("percentage"));
    EXPECT_TRUE(j["reason"].get<std::string>().starts_with("<Bulk"));
    EXPECT_EQ(j["list"], "Unauthorized Mail (Spam)");
    // The short date keeps its leading space.
    EXPECT_EQ(j["date_short"], " 19 Aug 2002");
    EXPECT_EQ(j["links"].dump(), "[\"www.bulk.example/offer\"]");

    // Bytes come out as the code points of the same value.
    const auto k = nlohmann::ordered_json::parse(lines[1]);
    EXPECT_EQ(k["subject"], "caf\u00e9");
    // The harmless second message lands in the other list, not the spam one.
    EXPECT_EQ(k["list"], "Filtered Mail");
}

TEST(CliAnalyze, UsageAndUnreadableFiles) {
    // Status 2 marks a usage error: no file, an unknown level or a non-numeric line count. Status
    // 1 marks a file that could not be read, with nothing on standard output.
    EXPECT_EQ(Analyze("").status, 2);
    EXPECT_EQ(Analyze("--level extreme x.eml").status, 2);
    EXPECT_EQ(Analyze("--lines many x.eml").status, 2);
    const CliRun r = Analyze("/nonexistent/nothing.eml");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");

    // Each file that cannot be read is named with the reason, on standard error.
    const std::string dir = test::FreshFolder("bad");
    // A named pipe with no writer would block a reader that opens it, so the program has to reject
    // it as not a regular file before reading.
    ASSERT_EQ(::mkfifo((dir + "fifo.eml").c_str(), 0600), 0);  // nobody writes: must not wait
    // Standard error is sent into the captured output and standard output is discarded; the
    // redirections apply left to right, so out holds only the error messages.
    const CliRun errors = test::RunCommand(
        "ORVEL_HOME='" + std::string(ORVEL_SOURCE_DIR) + "/data/' '" + ORVEL_CHECK_PATH +
        "' analyze '" + dir + "missing.eml' '" + dir + "' '" + dir + "fifo.eml' 2>&1 >/dev/null");
    EXPECT_EQ(errors.status, 1);
    // The directory itself is passed as a file to produce the is-a-directory message. Each message
    // must appear whole, ending in a newline.
    for (const std::string& line : {dir + "missing.eml: no such file", dir + ": is a directory",
                                    dir + "fifo.eml: not a regular file"})
        EXPECT_NE(errors.out.find("orvel-check analyze: cannot read " + line + "\n"),
                  std::string::npos)
            << errors.out;
}

}  // namespace
}  // namespace orvel
