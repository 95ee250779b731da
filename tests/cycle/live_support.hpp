// What the cycle's tests against the private Dovecot share: the server, its
// mailboxes as a second client sees them, and the program's list files.
#pragma once

#include <string>

#include "common/text.hpp"
#include "config/accounts.hpp"
#include "pop3/dovecot_server.hpp"

namespace orvel::test {

constexpr int kHam = 2500;  // corpus messages 0..2499 are ham, 2500.. spam

// The running server; a test failure (and null) when there is none.
const DovecotServer* LiveServer();
// "host:port" of its plain listener.
std::string PlainPostOffice(const DovecotServer& s);
// Account slot `number` for mailbox `user` (password "pw") on the plain
// listener, included, calling no mail client.
config::Account LiveAccount(const DovecotServer& s, const std::string& user, int number = 1);
// The UIDLs a fresh POP3 session sees in a mailbox (password "pw").
StringList ServerUidls(const DovecotServer& s, const std::string& user);
// Copies the installed list files and bounce templates of the source tree
// into a program folder.
void CopyListFiles(const std::string& appPath);

}  // namespace orvel::test
