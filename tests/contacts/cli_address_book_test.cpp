// A sender in an address book, as `orvel-check analyze` judges a corpus spam.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "book_fixtures.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

// The key path holds a single quote, so SetSetting passes it inside double quotes while the value
// name and data go inside single quotes; names and values given here must therefore hold no single
// quote.
const char* const kSettings = "HKCU\\Software\\Brennix' OrvelGuard\\Settings";

// Writes one setting through the program's own store command in a shell. ASSERT_EQ in a void
// helper returns only from the helper, so the calling test goes on after a failed write.
void SetSetting(const std::string& name, const std::string& kind, const std::string& value) {
    const test::CommandResult r =
        test::RunCommand(std::string("'") + ORVEL_CHECK_PATH + "' store set \"" + kSettings +
                         "\" '" + name + "' " + kind + " '" + value + "'");
    ASSERT_EQ(r.status, 0) << name;
}

// Runs the analysis of one message with ORVEL_HOME pointing at the source tree's data folder and
// stderr dropped, then parses stdout as JSON; output that is not JSON makes parse throw, which
// fails the test.
nlohmann::json Analyze(const std::string& file) {
    const test::CommandResult r =
        test::RunCommand("ORVEL_HOME='" + std::string(ORVEL_SOURCE_DIR) + "/data/' '" +
                         ORVEL_CHECK_PATH + "' analyze '" + file + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    return nlohmann::json::parse(r.out);
}

TEST(CliAddressBooks, ABookThatCannotBeReadIsNamed) {
    const std::string home = getenv("HOME");
    const std::string profile = test::MakeMailClientProfile(home + "/.thunderbird");
    test::WriteFile(profile + "abook-9.sqlite", "not a database at all, just some text here");
    // "01" is the same ticks value that, in the next test, makes the profile's book count, so here
    // the program tries to open the unreadable file.
    SetSetting("Address books", "string", "01");
    SetSetting("Load MS Outlook Contacts on Start", "dword", "1");
    const std::string folder = test::FreshFolder("msg");
    test::WriteFile(folder + "m.eml", "Subject: hi\n\nhello\n");
    // Redirections apply left to right: stderr is joined to the captured stdout first, then stdout
    // goes to /dev/null, so r.out holds only the error text.
    const test::CommandResult r =
        test::RunCommand("ORVEL_HOME='" + std::string(ORVEL_SOURCE_DIR) + "/data/' '" +
                         ORVEL_CHECK_PATH + "' analyze '" + folder + "m.eml' 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 0);
    // Only the text up to the colon after the path is checked; the reason after it is not.
    EXPECT_NE(r.out.find("orvel-check analyze: cannot read the address book " + profile +
                         "abook-9.sqlite: "),
              std::string::npos)
        << r.out;
    // Removes the broken file so the other test, which builds its profile under the same HOME,
    // does not meet it.
    std::filesystem::remove(profile + "abook-9.sqlite");
}

TEST(CliAddressBooks, ASenderInABookIsFiledAsLegitimate) {
    const std::string corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no mail corpus";
    // Two spams the filter files as spam; their senders go into the books.
    const std::string vcardSpam = corpus + "/spam/00002.d94f1b97e48ed3b553b3508d116e6a09.eml";
    const std::string bookSpam = corpus + "/spam/00003.2ee33bc6eacdb11f38d052c44819ba6c.eml";
    const std::string home = getenv("HOME");
    std::filesystem::create_directories(home + "/Contacts");
    test::WriteFile(
        home + "/Contacts/friends.vcf",
        "BEGIN:VCARD\nVERSION:3.0\nFN:Taylor\nEMAIL:taylor@s3.serveimage.com\nEND:VCARD\n");
    const std::string profile = test::MakeMailClientProfile(home + "/.thunderbird");
    test::WriteMailClientBook(
        profile + "abook.sqlite",
        {test::Card{{"DisplayName", "Sabrina"}, {"PrimaryEmail", "sabrina@mx3.1premio.com"}}});

    struct Case {
        const char* ticks;
        const char* loadOnStart;
        const std::string* file;
        const char* list;
        const char* mark;  // in the reason, or empty for none
    } cases[] = {
        {"00", "1", &vcardSpam, "Unauthorized Mail (Spam)", ""},
        {"10", "1", &vcardSpam, "Filtered Mail", "+[ADD.BOOK: taylor@s3.serveimage.com]"},
        {"10", "1", &bookSpam, "Unauthorized Mail (Spam)", ""},
        {"01", "1", &bookSpam, "Filtered Mail", "+[ADD.BOOK: sabrina@mx3.1premio.com]"},
        {"11", "0", &bookSpam, "Unauthorized Mail (Spam)", ""},
    };
    // Each case sets both values again, so no case depends on the one before. Trace: ticks "10"
    // with the first spam loads the vCard folder holding its sender, so it is refiled with the
    // mark; the same ticks leave the second spam as spam, since its sender is only in the
    // profile's book.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ticks) + " " + c.loadOnStart + " " + *c.file);
        SetSetting("Address books", "string", c.ticks);
        SetSetting("Load MS Outlook Contacts on Start", "dword", c.loadOnStart);
        const nlohmann::json j = Analyze(*c.file);
        EXPECT_EQ(j["list"], c.list);
        const std::string reason = j["reason"];
        // An empty mark means no address-book match may appear in the reason at all.
        if (*c.mark)
            EXPECT_NE(reason.find(c.mark), std::string::npos) << reason;
        else
            EXPECT_EQ(reason.find("ADD.BOOK"), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace orvel
