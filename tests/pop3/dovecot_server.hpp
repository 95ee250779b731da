// The private Dovecot started for the integration tests (scripts/dovecot.sh,
// registered as the CTest fixture "dovecot" by tests/pop3/dovecot.cmake).
//
// Each test makes its own users, so tests may run in parallel against the
// one server. Message number k of a freshly filled mailbox is corpus message
// first + k - 1 (ham then spam, sorted by name; see CorpusMessagePath).
#pragma once

#include <string>
#include <vector>

namespace orvel::test {

struct DovecotServer {
    std::string dir;
    std::string host;           // 127.0.0.1: the STLS and POP3S listeners
    std::string plainHost;      // 127.0.0.2: the plain listener (offers no STLS)
    std::string host6;          // ::1, or empty when the machine has no IPv6
    std::string wrongNameHost;  // 127.0.0.3: TLS ports show a certificate for "wrong.example"
    int plainPort = 0;          // POP3 without TLS
    int stlsPort = 0;           // POP3 offering STLS
    int pop3sPort = 0;          // implicit TLS
    std::string
        caFile;  // the CA that signed the server's certificate ("localhost", 127.0.0.1, ::1)
    std::string log;

    // The running server, read from $ORVEL_DOVECOT_ENV; null (with the reason
    // in *why) when the test runs without the fixture.
    static const DovecotServer* Get(std::string* why = nullptr);

    // Creates or resets `name` with an empty mailbox, then adds `count`
    // corpus messages starting at corpus message `first`.
    bool AddUser(const std::string& name, const std::string& password, int count = 0,
                 int first = 0) const;
    bool Fill(const std::string& name, int count, int first = 0) const;
    bool AddFiles(const std::string& name, const std::vector<std::string>& files) const;
    // Runs scripts/dovecot.sh with these arguments after the server's folder.
    bool Script(const std::vector<std::string>& args) const;
};

// The i-th corpus message file (ham then spam, sorted, wrapping around).
std::string CorpusMessagePath(int index);
// The message as the server holds it: the file without its mbox "From " line.
std::string CorpusMessageAsStored(int index);
// A user name unique to this process and call.
std::string UniqueUserName(const std::string& hint);

}  // namespace orvel::test
