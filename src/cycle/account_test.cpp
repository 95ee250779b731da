/*
 * Runs a one-off POP3 account test through a TTavPOP client wrapped by TavPopPort. It checks the
 * fields, connects, logs in and asks for the message count, setting the result's step before each
 * attempt so that a failure returns with the step that failed. AccountTestReport then turns that
 * result into the sentence the user reads.
 */
#include "cycle/account_test.hpp"

#include "cycle/tav_pop_port.hpp"

namespace orvel {

AccountTestResult TestAccount(const AccountFields& account, const AccountTestSettings& settings) {
    AccountTestResult r;
    // These checks return with the step still Incomplete, before any client is made or any server
    // is contacted.
    if (account.postOffice.empty() || account.user.empty()) {
        r.reason = "has no server or user";
        return r;
    }
    if (account.password.empty()) {
        r.reason = "has no password";
        return r;
    }
    TTavPOP client(settings.pump, settings.prompt);
    client.TimeOut = settings.timeout_ms;
    client.ImplicitTlsPort = settings.implicit_tls_port;
    TavPopPort pop(client);
    std::string error;
    // Only the first error the port reports is kept.
    pop.onError = [&error](int, const std::string& msg) {
        if (error.empty()) error = msg;
    };
    pop.SetServer(account.postOffice, account.user, account.password, account.security);
    // The reason prefers the port's error, then the socket's error text, then the server's last
    // reply.
    const auto why = [&] {
        if (!error.empty()) return error;
        if (!client.SocketErrorText().empty()) return client.SocketErrorText();
        return client.ReplyText().empty() ? std::string("no reason given") : client.ReplyText();
    };
    r.step = AccountTestStep::Unreachable;
    if (!pop.Connect()) {
        r.reason = why();
        return r;
    }
    // Taken right after connecting, where TLS on the implicit TLS port is already in place.
    r.encrypted = client.Secure();
    r.step = AccountTestStep::LoginRefused;
    if (!pop.Login()) {
        r.reason = why();
        pop.Disconnect();
        return r;
    }
    r.encrypted = client.Secure();  // STARTTLS turns the line secure only now
    r.step = AccountTestStep::CountFailed;
    // ReadStat's own result is not checked; whether the connection is still open afterwards
    // decides the step.
    pop.ReadStat();
    // A refused LAST after STAT is no error; a failed STAT closes the connection.
    if (!pop.Connected()) {
        r.reason = why();
        pop.Disconnect();
        return r;
    }
    r.step = AccountTestStep::Passed;
    r.message_count = pop.MsgCount();
    pop.Disconnect();
    return r;
}

std::string AccountTestRunningText(const AccountFields& account) {
    return "Testing " + account.user + " at " + account.postOffice + " ...";
}

std::string AccountTestReport(int number, const AccountFields& account,
                              const AccountTestResult& result) {
    // The slot number is shown as given, so the caller chooses whether counting starts at one.
    const std::string slot = "account #" + std::to_string(number);
    const std::string where = account.user + " at " + account.postOffice;
    switch (result.step) {
        case AccountTestStep::Incomplete:
            return slot + " " + result.reason;
        case AccountTestStep::Unreachable:
            return "cannot connect to " + account.postOffice + ": " + result.reason;
        case AccountTestStep::LoginRefused:
            return "login of " + where + " refused: " + result.reason;
        case AccountTestStep::CountFailed:
            return "STAT failed for " + where + ": " + result.reason;
        case AccountTestStep::Passed:
            break;
    }
    return slot + " (" + where + "): " + std::to_string(result.message_count) +
           " message(s) waiting; connection " +
           (result.encrypted ? "encrypted (TLS)" : "NOT encrypted (plain text)");
}

}  // namespace orvel
