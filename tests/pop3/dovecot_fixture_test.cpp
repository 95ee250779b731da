// The shared Dovecot fixture itself: other folders' integration tests build
// on it, so a broken start script should fail here, plainly, first.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "pop3/dovecot_server.hpp"
#include "support/temp_env.hpp"

namespace orvel::test {
namespace {

// Connects over IPv4 and returns the bytes of a single recv, at most 256, which is the server's
// greeting; the result is empty when connect fails or nothing arrives. A greeting split across
// segments would come back cut, and that is still enough for the "+OK" prefix check.
std::string Greeting(const std::string& address, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton takes only a numeric IPv4 address, not a name like "localhost", so the hosts read
    // from the fixture's env file must be addresses.
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    std::string got;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        char buf[256];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0) got.assign(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return got;
}

TEST(DovecotFixture, ServesPlainAndStlsPortsAndFillsMailboxesInOrder) {
    std::string why;
    const DovecotServer* server = DovecotServer::Get(&why);
    ASSERT_NE(server, nullptr) << why;
    ASSERT_FALSE(CorpusDir().empty());

    EXPECT_EQ(Greeting(server->plainHost, server->plainPort).rfind("+OK", 0), 0u);
    // The STLS listener sits on `host` and the plain one on `plainHost`; both greet in clear text
    // before any TLS.
    EXPECT_EQ(Greeting(server->host, server->stlsPort).rfind("+OK", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(server->caFile));

    const std::string user = UniqueUserName("fixture");
    // Three messages starting at corpus message 10, so the mailbox holds corpus messages 10, 11
    // and 12.
    ASSERT_TRUE(server->AddUser(user, "pw", 3, 10));
    auto maildir = server->dir + "/mail/" + user + "/Maildir/new";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(maildir)) names.push_back(e.path());
    // The comparisons below rely on the file names sorting in the order the messages were added:
    // names[0] is message 10 and names[2] is message 12.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 3u);
    // The stored text drops the mbox "From " line and nothing else.
    EXPECT_EQ(ReadFile(names[0]), CorpusMessageAsStored(10));
    EXPECT_EQ(ReadFile(names[2]), CorpusMessageAsStored(12));

    // A reset leaves an empty mailbox.
    ASSERT_TRUE(server->AddUser(user, "pw"));
    // AddUser with the default count of 0 resets the user; the maildir must still exist, since
    // is_empty throws on a missing path, but it must hold no files.
    EXPECT_TRUE(std::filesystem::is_empty(maildir));
}

// A call with arguments missing says what is missing and how to call the
// script, exits with 2, and creates nothing.
TEST(DovecotScript, MissingArgumentsPrintTheUsage) {
    // The script is run straight from the source tree, whose path comes from the ORVEL_SOURCE_DIR
    // macro.
    const std::string script = std::string(ORVEL_SOURCE_DIR) + "/scripts/dovecot.sh";
    // `dir` names a folder that does not exist yet; every case checks that the script's failure
    // left it uncreated.
    const std::string dir = FreshFolder("script") + "server";
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"", "missing command"},
        {"user", "user: missing DIR"},
        {"user " + dir, "user: missing NAME and PASS"},
        {"user " + dir + " joe", "user: missing NAME and PASS"},
        {"user " + dir + " joe pw three", "user: not a count: three"},
        {"fill " + dir + " joe", "fill: missing NAME and the message count N"},
        {"add " + dir + " joe", "add: missing NAME and message FILEs"},
        {"start", "start: missing DIR"},
        {"stop " + dir + " more", "stop: too many arguments"},
        {"serve " + dir, "unknown command: serve"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // "2>&1" merges the script's error stream into the captured output, so the usage text is
        // found whichever stream it goes to.
        const CommandResult r = RunCommand(script + " " + c.args + " 2>&1");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find(std::string("dovecot.sh: ") + c.says + "\n"), std::string::npos)
            << r.out;
        // Every error case must also print the usage line of the `user` command.
        EXPECT_NE(r.out.find("dovecot.sh user DIR NAME PASS [N [FIRST]]"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir));
    }
}

}  // namespace
}  // namespace orvel::test
