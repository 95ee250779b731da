// Mail-client settings as the desktop leaves them, for the import tests: a
// Thunderbird folder with two profiles and an Evolution sources folder.
#pragma once

#include <filesystem>
#include <string>

#include "support/temp_env.hpp"

namespace orvel::setup::test_support {

// Two profiles: the first with a POP3 account on a non-standard port, an
// IMAP account and a POP3 account over SSL; the second (absolute path) with
// one POP3 account using STARTTLS, whose address the Windows rows share.
inline std::string WriteThunderbirdFolder(const std::string& home) {
    namespace fs = std::filesystem;
    const std::string folder = home + ".thunderbird";
    fs::create_directories(folder + "/abc.default");
    fs::create_directories(home + "elsewhere/work");
    orvel::test::WriteFile(
        folder + "/profiles.ini",
        "[General]\nStartWithLastProfile=1\n\n"
        "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n\n"
        "[Profile1]\nName=work\nIsRelative=0\nPath=" +
            home + "elsewhere/work\n\n[Install4F96D1932A9F858E]\nDefault=abc.default\n");
    orvel::test::WriteFile(
        folder + "/abc.default/prefs.js",
        "// Mozilla User Preferences\n"
        "user_pref(\"mail.accountmanager.accounts\", \"account3,account1,account2,account4\");\n"
        "user_pref(\"mail.account.account1.identities\", \"id1\");\n"
        "user_pref(\"mail.account.account1.server\", \"server1\");\n"
        "user_pref(\"mail.account.account2.identities\", \"id2\");\n"
        "user_pref(\"mail.account.account2.server\", \"server2\");\n"
        "user_pref(\"mail.account.account3.identities\", \"id3,id1\");\n"
        "user_pref(\"mail.account.account3.server\", \"server3\");\n"
        "user_pref(\"mail.account.account4.server\", \"server4\");\n"
        "user_pref(\"mail.identity.id1.useremail\", \"ann@home.example\");\n"
        "user_pref(\"mail.identity.id2.useremail\", \"ann@imap.example\");\n"
        "user_pref(\"mail.identity.id3.useremail\", \"Ann \\\"A\\\" \\u00e9@secure.example\");\n"
        "user_pref(\"mail.server.server1.hostname\", \"pop.home.example\");\n"
        "user_pref(\"mail.server.server1.port\", 1110);\n"
        "user_pref(\"mail.server.server1.type\", \"pop3\");\n"
        "user_pref(\"mail.server.server1.userName\", \"ann\");\n"
        "user_pref(\"mail.server.server2.hostname\", \"imap.example\");\n"
        "user_pref(\"mail.server.server2.type\", \"imap\");\n"
        "user_pref(\"mail.server.server2.userName\", \"ann.imap\");\n"
        "user_pref(\"mail.server.server3.hostname\", \"pop.secure.example\");\n"
        "user_pref(\"mail.server.server3.port\", 995);\n"
        "user_pref(\"mail.server.server3.socketType\", 3);\n"
        "user_pref(\"mail.server.server3.type\", \"pop3\");\n"
        "user_pref(\"mail.server.server3.userName\", \"ann.s\");\n"
        "user_pref(\"mail.server.server4.hostname\", \"Local Folders\");\n"
        "user_pref(\"mail.server.server4.type\", \"none\");\n");
    orvel::test::WriteFile(home + "elsewhere/work/prefs.js",
                           "user_pref(\"mail.account.account1.identities\", \"id1\");\r\n"
                           "user_pref(\"mail.account.account1.server\", \"server1\");\r\n"
                           "user_pref(\"mail.identity.id1.useremail\", \"bob@work.example\");\r\n"
                           "user_pref(\"mail.server.server1.hostname\", \"mail.work.example\");\r\n"
                           "user_pref(\"mail.server.server1.port\", 110);\r\n"
                           "user_pref(\"mail.server.server1.socketType\", 2);\r\n"
                           "user_pref(\"mail.server.server1.type\", \"pop3\");\r\n"
                           "user_pref(\"mail.server.server1.userName\", \"bob\");\r\n");
    return folder;
}

// A POP source on port 2995 with SSL, its identity, and an IMAP source.
inline std::string WriteEvolutionSources(const std::string& home) {
    const std::string folder = home + "evolution-sources";
    std::filesystem::create_directories(folder);
    orvel::test::WriteFile(folder + "/1a2b.source",
                           "[Data Source]\nDisplayName=carol@evo.example\nEnabled=true\nParent=\n\n"
                           "[Mail Account]\nBackendName=pop\nIdentityUid=3c4d\n\n"
                           "[Authentication]\nHost=pop.evo.example\nMethod=PLAIN\nPort=2995\n"
                           "User=carol\n\n[Security]\nMethod=ssl-on-alternate-port\n");
    orvel::test::WriteFile(folder + "/3c4d.source",
                           "[Data Source]\nDisplayName=Carol\nParent=1a2b\n\n"
                           "[Mail Identity]\nAddress=carol@evo.example\nName=Carol\n");
    orvel::test::WriteFile(folder + "/5e6f.source",
                           "[Data Source]\nDisplayName=imap\n\n[Mail Account]\nBackendName=imapx\n"
                           "IdentityUid=3c4d\n\n[Authentication]\nHost=imap.evo.example\n");
    return folder;
}

// What a .reg exported on Windows holds for the two account managers: an
// Outlook Express POP3 account, an IMAP one (no POP3 server), a news
// account (no SMTP server), and an Outlook account sharing an address with
// the second Thunderbird profile.
inline const char* kWindowsAccountsReg =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001]\r\n"
    "\"Account Name\"=\"pop.winhome.example\"\r\n"
    "\"SMTP Server\"=\"smtp.winhome.example\"\r\n"
    "\"SMTP Email Address\"=\"dan@winhome.example\"\r\n"
    "\"POP3 Server\"=\"pop.winhome.example\"\r\n"
    "\"POP3 User Name\"=\"dan\"\r\n"
    "\"POP3 Port\"=dword:00000456\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000002]\r\n"
    "\"SMTP Server\"=\"smtp.winhome.example\"\r\n"
    "\"SMTP Email Address\"=\"dan@imap.example\"\r\n"
    "\"IMAP Server\"=\"imap.winhome.example\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000003]\r\n"
    "\"NNTP Server\"=\"news.example\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts\\"
    "00000001]\r\n"
    "\"SMTP Server\"=\"smtp.work.example\"\r\n"
    "\"SMTP Email Address\"=\"bob@work.example\"\r\n"
    "\"POP3 Server\"=\"mail.work.example\"\r\n"
    "\"POP3 User Name\"=\"bob\"\r\n"
    "\"POP3 Secure Connection\"=dword:00000001\r\n\r\n";

}  // namespace orvel::setup::test_support
