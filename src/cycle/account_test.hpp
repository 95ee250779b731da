// "Test account": one login to an account's post office that counts the
// waiting messages and tells whether the line was encrypted, without
// fetching or deleting anything. orvel-check `account test` and the account
// page run the same test and show the same words for its result.
#pragma once

#include <string>

#include "cycle/cycle_ports.hpp"
#include "pop3/tav_pop.hpp"

namespace orvel {

class EventPump;
class Prompt;

// How far the test came.
enum class AccountTestStep {
    Incomplete,    // no server, user or password to try
    Unreachable,   // no connection (name, refusal, TLS, time-out)
    LoginRefused,  // connected, the login failed
    CountFailed,   // logged in, the message count (STAT) failed
    Passed,        // logged in and counted
};

struct AccountTestResult {
    AccountTestStep step = AccountTestStep::Incomplete;
    int message_count = 0;   // when passed
    bool encrypted = false;  // the connection ran over TLS (once reached)
    std::string reason;      // why the test stopped short; empty when passed

    bool Reached() const { return step > AccountTestStep::Unreachable; }
    bool LoggedIn() const { return step > AccountTestStep::LoginRefused; }
    bool Passed() const { return step == AccountTestStep::Passed; }
};

struct AccountTestSettings {
    EventPump* pump = nullptr;                  // runs the window's events while waiting
    Prompt* prompt = nullptr;                   // shows the identity-check warning
    int timeout_ms = TTavPOP::kDefaultTimeOut;  // for each connect, send and receive
    uint16_t implicit_tls_port = 995;           // where TLS starts with the first byte
};

AccountTestResult TestAccount(const AccountFields& account, const AccountTestSettings& settings);

// What the user reads while the test runs.
std::string AccountTestRunningText(const AccountFields& account);
// The result in words for the user, naming the account as slot `number`:
// "account #1 (user at host): 3 message(s) waiting; connection encrypted
// (TLS)", or why it failed. Never the password.
std::string AccountTestReport(int number, const AccountFields& account,
                              const AccountTestResult& result);

}  // namespace orvel
