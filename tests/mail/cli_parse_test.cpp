// orvel-check parse, driven through its command function: the JSON shape,
// the byte mapping, the TOP-like cut and its errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "common/text.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

// Tests the orvel-check parse command by running its command function with gtest capturing
// standard output and standard error, then reading each output line as one JSON object. A sample
// mbox message with a Latin-1 byte and a text and HTML multipart body checks the key order and the
// field values. Further cases cover the --lines cut of the body, usage errors and files that
// cannot be read.
struct CliRun {
    int status;
    std::string out, err;
};

// The status comes straight from cli::RunParse; both streams are captured before the call so that
// everything the command prints lands in the returned strings instead of the test log.
CliRun Parse(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = cli::RunParse(args);
    std::string out = testing::internal::GetCapturedStdout();
    return {status, std::move(out), testing::internal::GetCapturedStderr()};
}

// ordered_json keeps keys in the order the command wrote them, which the key-order test depends
// on; a line that is not valid JSON makes parse throw and fails the test.
std::vector<nlohmann::ordered_json> Objects(const std::string& out) {
    std::vector<nlohmann::ordered_json> objects;
    for (const std::string& line : SplitLines(out))
        objects.push_back(nlohmann::ordered_json::parse(line));
    return objects;
}

// The "From " line is mbox framing, the From header holds the single byte E9, and the second part
// is HTML with one link and one picture.
const char* const kMessage =
    "From x@y.z Mon Jan  1 00:00:00 2001\n"
    "From: Caf\xE9 <a@b.c>\n"
    "To: d@e.f, g@h.i\n"
    "Subject: Offer\n"
    "Content-Type: multipart/alternative; boundary=\"B\"\n"
    "\n"
    "--B\n"
    "\n"
    "line one\n"
    "line two mailto:unsubscribe@list.org\n"
    "--B\n"
    "Content-Type: text/html\n"
    "\n"
    "<a href=\"http://www.shop.com/x\">x</a><img src=\"www.shop.com/a.gif\">\n"
    "--B--\n";

TEST(CliParse, PrintsOneObjectPerFileWithAllKeysInOrder) {
    const std::string dir = test::FreshFolder("cli");
    test::WriteFile(dir + "a.eml", kMessage);
    test::WriteFile(dir + "b.eml", "Subject: second\r\n\r\nbody\r\n");
    const CliRun r = Parse({dir + "a.eml", dir + "b.eml"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto objects = Objects(r.out);
    ASSERT_EQ(objects.size(), 2u);
    const auto& j = objects[0];
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    EXPECT_EQ(
        keys,
        (std::vector<std::string>{
            "file",         "from",       "sender",  "sendto",       "cc",
            "replyto",      "subject",    "date",    "message_id",   "in_reply_to",
            "return_path",  "precedence", "xmailer", "content_type", "content_transfer_encoding",
            "charset",      "headers",    "text",    "attachments",  "links",
            "unsubstrings", "counts"}));
    EXPECT_EQ(j["from"], "Caf\xC3\xA9 <a@b.c>");  // the byte E9 is the character U+00E9
    // Bare addresses come back with the address itself quoted as the display name, joined by ", ".
    EXPECT_EQ(j["sendto"], "\"d@e.f\" <d@e.f>, \"g@h.i\" <g@h.i>");
    // Only the media type is kept, upper-cased; the boundary parameter is dropped.
    EXPECT_EQ(j["content_type"], "MULTIPART/ALTERNATIVE");
    EXPECT_EQ(j["headers"].size(), 5u);
    EXPECT_EQ(j["text"],
              (nlohmann::ordered_json{"line one", "line two mailto:unsubscribe@list.org"}));
    EXPECT_EQ(j["attachments"],
              nlohmann::ordered_json::parse(R"([{"name":"Offer.html","size":67}])"));
    EXPECT_EQ(j["links"], nlohmann::ordered_json{"www.shop.com/x"});
    EXPECT_EQ(j["counts"],
              nlohmann::ordered_json::parse(R"({"total_links":2,"legit_links":1,"pictures":1})"));
    EXPECT_EQ(objects[1]["subject"], "second");
}

// With --lines N, text holds at most the first N body lines: 0 gives an empty array and 99 gives
// all three.
TEST(CliParse, LinesKeepsHeadersAndFirstBodyLines) {
    const std::string dir = test::FreshFolder("cli");
    test::WriteFile(dir + "m.eml", "Subject: s\r\n\r\none\r\ntwo\r\nthree\r\n");
    const struct {
        const char* n;
        std::vector<std::string> text;
    } cases[] = {{"0", {}}, {"2", {"one", "two"}}, {"99", {"one", "two", "three"}}};
    for (const auto& c : cases) {
        const CliRun r = Parse({"--lines", c.n, dir + "m.eml"});
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(Objects(r.out)[0]["text"], nlohmann::ordered_json(c.text)) << c.n;
    }
}

// Usage errors return 2; unreadable files return 1 after every readable file has still been
// printed.
TEST(CliParse, BadArgumentsAndUnreadableFiles) {
    EXPECT_EQ(Parse({}).status, 2);
    EXPECT_EQ(Parse({"--lines"}).status, 2);
    EXPECT_EQ(Parse({"--lines", "x4", "f"}).status, 2);
    EXPECT_EQ(Parse({"--bogus", "f"}).status, 2);
    const std::string dir = test::FreshFolder("cli");
    test::WriteFile(dir + "ok.eml", "Subject: fine\r\n\r\nx\r\n");
    ASSERT_EQ(::mkfifo((dir + "fifo.eml").c_str(), 0600), 0);  // nobody writes: must not wait
    const CliRun r = Parse({dir + "missing.eml", dir + "ok.eml", dir, dir + "fifo.eml"});
    EXPECT_EQ(r.status, 1);
    // One stderr line per unreadable file, in argument order, each naming the path and the reason.
    EXPECT_EQ(r.err, "orvel-check parse: cannot read " + dir + "missing.eml: no such file\n" +
                         "orvel-check parse: cannot read " + dir + ": is a directory\n" +
                         "orvel-check parse: cannot read " + dir +
                         "fifo.eml: not a regular file\n");
    ASSERT_EQ(Objects(r.out).size(), 1u);  // the readable file is still shown
}

}  // namespace
}  // namespace orvel
