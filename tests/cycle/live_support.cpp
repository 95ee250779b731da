/*
 * Helpers the cycle tests use to reach the private Dovecot server: fetching it, naming its plain
 * listener, building accounts that point there, listing a mailbox's UIDLs through a separate POP3
 * client, and installing the list files and bounce templates from the source tree into a program
 * folder. Every mailbox is assumed to have the password "pw".
 */
#include "live_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "pop3/tav_pop.hpp"

namespace orvel::test {

// Records a non-fatal failure with the reason and returns null when there is no server, so each
// caller must check the pointer before using it.
const DovecotServer* LiveServer() {
    std::string why;
    const DovecotServer* s = DovecotServer::Get(&why);
    if (!s) ADD_FAILURE() << "no Dovecot: " << why;
    return s;
}

std::string PlainPostOffice(const DovecotServer& s) {
    return s.plainHost + ":" + std::to_string(s.plainPort);
}

config::Account LiveAccount(const DovecotServer& s, const std::string& user, int number) {
    config::Account a;
    a.number = number;
    a.full_address = user + "@example.org";
    a.post_office = PlainPostOffice(s);
    a.user = user;
    a.password = "pw";
    a.email_called = "0";
    a.included = true;
    return a;
}

// A connect or login failure returns an empty list, which looks the same as an empty mailbox.
// UIDLs are read for messages 1..MsgCount in order, so out[0] belongs to message 1.
StringList ServerUidls(const DovecotServer& s, const std::string& user) {
    TTavPOP pop;
    pop.Host = PlainPostOffice(s);
    pop.UserId = user;
    pop.UserPasswd = "pw";
    pop.Connect();
    StringList out;
    if (pop.Failed() || !pop.Login()) return out;
    pop.ReadStat();
    for (int n = 1; n <= pop.MsgCount(); ++n) out.push_back(pop.GetUIDL(n));
    pop.Disconnect();
    return out;
}

// appPath must end in a separator, since file names are appended to it directly. Existing files
// are overwritten, so repeated calls on one folder leave the latest copies; a missing source file
// makes copy_file throw.
void CopyListFiles(const std::string& appPath) {
    for (const char* f : {"Forbidden.orvel", "Protected.orvel", "Overbid.orvel", "Overtect.orvel",
                          "spammers.orvel", "newsletters.orvel"})
        std::filesystem::copy_file(std::string(ORVEL_SOURCE_DIR) + "/data/" + f, appPath + f,
                                   std::filesystem::copy_options::overwrite_existing);
    // The bounce templates are installation data too.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ORVEL_SOURCE_DIR) + "/data"))
        if (entry.path().extension() == ".ovt")
            std::filesystem::copy_file(entry.path(), appPath + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
}

}  // namespace orvel::test
