// The e-mail clients: which are offered, how a command line becomes a
// program with arguments, and what happens when it cannot start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "contacts/command_line.hpp"
#include "contacts/desktop_entries.hpp"
#include "contacts/email_clients.hpp"
#include "contacts/program_start.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using store::Root;

// Expected splits. In the mutt case quotes group words, and a backslash-escaped quote inside a
// quoted word becomes a literal quote, giving four arguments.
TEST(CommandLine, SplitsIntoProgramAndArguments) {
    struct Case {
        const char* line;
        const char* program;
        StringList arguments;
    } cases[] = {
        // A quoted program path, a blank and a switch: the switch is its argument.
        {R"("/opt/My Mail/mail" -compose)", "/opt/My Mail/mail", {"-compose"}},
        {R"("/usr/bin/mail")", "/usr/bin/mail", {}},
        // Without quotes the first word is the program (it used to start nothing).
        {"/usr/bin/evolution --component=mail", "/usr/bin/evolution", {"--component=mail"}},
        {"claws-mail", "claws-mail", {}},
        {R"(mutt -F "/home/a b/.muttrc" -e "set x=\"y\"")",
         "mutt",
         {"-F", "/home/a b/.muttrc", "-e", "set x=\"y\""}},
        // Nothing to start.
        {"", "", {}},
        {"   ", "", {}},
        // An unclosed quote takes the rest as the program.
        {"\"/usr/bin/x", "/usr/bin/x", {}},
    };
    for (const Case& c : cases) {
        const LaunchCommand got = SplitCommandLine(c.line);
        EXPECT_EQ(got.program, c.program) << c.line;
        EXPECT_EQ(got.arguments, c.arguments) << c.line;
    }
}

// Round trip: each argument, quoted and split again, must come back as exactly one word equal to
// itself, so the empty string must quote to a non-empty token, and $ and backticks must pass
// unchanged.
TEST(CommandLine, QuotedArgumentsReadBackUnchanged) {
    for (const char* arg : {"plain", "two words", "", "a\"quote", "back\\slash", "$HOME", "`x`"}) {
        const StringList back = SplitArguments(QuoteArgument(arg));
        ASSERT_EQ(back.size(), 1u) << arg;
        EXPECT_EQ(back[0], arg);
    }
}

// Replacement ignores letter case and needs both percent signs; a name without its closing % stays
// as written.
TEST(CommandLine, ProgramFilesInAnyCaseIsCompleted) {
    EXPECT_EQ(ReplaceProgramFiles("\"%programfiles%/mail/bin\" %PROGRAMFILES%", "/usr"),
              "\"/usr/mail/bin\" /usr");
    EXPECT_EQ(ReplaceProgramFiles("%ProgramFiles", "/usr"), "%ProgramFiles");
}

// Expected conversions: field codes such as %u, %U, %f, %i, %c and %k are dropped, %% becomes %,
// and the program is put in double quotes; inside quotes \s becomes a blank, while an unquoted
// my\sapp gives program my and argument app. An Exec of only a field code gives an empty line.
TEST(DesktopEntries, ExecBecomesACommandLine) {
    struct Case {
        const char* exec;
        const char* line;
    } cases[] = {
        {"thunderbird %u", "\"thunderbird\""},
        {"/usr/bin/thunderbird -compose %U", "\"/usr/bin/thunderbird\" -compose"},
        {R"("/opt/Mail App/run" --mailto=%u %%x)", "\"/opt/Mail App/run\" --mailto= %x"},
        {R"(sh -c "echo\\ \\$HOME" %f)", R"("sh" -c "echo\\ $HOME")"},
        {R"("my\sapp" %i %c %k)", "\"my app\""},
        {R"(my\sapp)", "\"my\" app"},
        {"%u", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLineFromExec(c.exec), c.line) << c.exec;
    // What the line gives back at the start: the program and its arguments.
    const LaunchCommand start =
        SplitCommandLine(CommandLineFromExec(R"(sh -c "echo\\ \\$HOME" %f)"));
    EXPECT_EQ(start.program, "sh");
    EXPECT_EQ(start.arguments, (StringList{"-c", "echo\\ $HOME"}));
}

// Writes an entry under the [Desktop Entry] group with Type=Application; mkdir on an existing
// folder just fails, so several entries can share one folder.
void WriteEntry(const std::string& folder, const std::string& file, const std::string& body) {
    ::mkdir(folder.c_str(), 0700);
    test::WriteFile(folder + file, "[Desktop Entry]\nType=Application\n" + body);
}

TEST(DesktopEntries, OnlyShownMailtoHandlersAreOffered) {
    const std::string home = test::FreshFolder("apps-home");
    const std::string system = test::FreshFolder("apps-system");
    WriteEntry(home, "mine.desktop",
               "Name=My Mail\nExec=mymail %u\nMimeType=x-scheme-handler/mailto;\n");
    // A distribution's name for a browser-family client is still offered.
    WriteEntry(system, "tb.desktop",
               "Name=Mozilla Thunderbird\nExec=thunderbird %u\n"
               "MimeType=message/rfc822;x-scheme-handler/mailto;\n");
    WriteEntry(system, "viewer.desktop", "Name=Viewer\nExec=viewer %f\nMimeType=image/png;\n");
    WriteEntry(system, "hidden.desktop",
               "Name=Hidden\nExec=h\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n");
    WriteEntry(system, "noexec.desktop", "Name=No Exec\nMimeType=x-scheme-handler/mailto;\n");
    // The user's own entry hides the system's of the same id.
    WriteEntry(system, "mine.desktop",
               "Name=System Mail\nExec=sys %u\nMimeType=x-scheme-handler/mailto;\n");
    test::WriteFile(system + "other.txt", "[Desktop Entry]\nName=x\n");
    // Keys of another group do not count.
    WriteEntry(system, "action.desktop",
               "Name=Action\nExec=a\n[Desktop Action x]\nMimeType=x-scheme-handler/mailto;\n");

    // Of the eight files only two qualify: the rest lack the mailto type, are NoDisplay, have no
    // Exec, carry the type in another group, are not .desktop files, or share the id of the home
    // folder's mine.desktop. The folder that does not exist adds nothing.
    const std::vector<MailtoApplication> apps =
        FindMailtoApplications({home, system, "/nonexistent/"});
    ASSERT_EQ(apps.size(), 2u);
    // The system folder's entry comes first although the home folder is listed first, which fits
    // an order by name rather than by folder.
    EXPECT_EQ(apps[0].name, "Mozilla Thunderbird");
    EXPECT_EQ(apps[0].commandLine, "\"thunderbird\"");
    EXPECT_EQ(apps[0].id, "tb.desktop");
    EXPECT_EQ(apps[1].name, "My Mail");
    EXPECT_EQ(apps[1].commandLine, "\"mymail\"");
}

// A trailing slash in a list entry is not doubled, and with XDG_DATA_DIRS unset the last folder
// falls back to /usr/share/applications/.
TEST(DesktopEntries, FoldersFollowTheXdgVariables) {
    setenv("XDG_DATA_HOME", "/d/home", 1);
    setenv("XDG_DATA_DIRS", "/d/one/:/d/two", 1);
    EXPECT_EQ(ApplicationFolders(), (StringList{"/d/home/applications/", "/d/one/applications/",
                                                "/d/two/applications/"}));
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(ApplicationFolders().back(), "/usr/share/applications/");
}

// Each call opens a store file in a newly made folder, so nothing stored by an earlier call
// carries over.
std::unique_ptr<store::SettingsStore> FreshStore() {
    return store::SettingsStore::Open(test::FreshFolder("store") + "store.sqlite");
}

TEST(EmailClients, StoredClientsFollowTheDesktopOnesWithoutWebMailNames) {
    auto store = FreshStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(AddEmailClient(*store, "Claws", "/usr/bin/claws-mail"));
    for (const char* name : {"Hotmail", "mozilla thunderbird", "MSN Explorer 6"})
        ASSERT_TRUE(AddEmailClient(*store, name, "/x"));
    // An empty subkey: a stored client with no command line, which must still be listed and
    // reported.
    ASSERT_TRUE(
        store->OpenKey(Root::LocalMachine, std::string(kEmailClientsKey) + "\\Broken", true));
    ASSERT_TRUE(AddEmailClient(*store, "Typed", "\"/opt/t\" -x"));

    // Expected: the desktop client first, then the stored ones; the three names added with /x are
    // left out, one of them matching the desktop name in other letter case; a bare stored path
    // comes back quoted, and a line typed with its own quotes keeps them.
    const EmailClientList list =
        Getemailclientlist(store.get(), {{"tb.desktop", "Mozilla Thunderbird", "\"thunderbird\""}});
    ASSERT_EQ(list.clients.size(), 4u);
    EXPECT_EQ(list.clients[0].name, "Mozilla Thunderbird");
    EXPECT_EQ(list.clients[1].name, "Claws");
    EXPECT_EQ(list.clients[1].commandLine, "\"/usr/bin/claws-mail\"");
    EXPECT_EQ(list.clients[2].name, "Broken");
    EXPECT_EQ(list.clients[2].commandLine, "");
    EXPECT_EQ(list.clients[3].commandLine, "\"/opt/t\" -x");
    ASSERT_EQ(list.messages.size(), 1u);
    EXPECT_EQ(list.messages[0], NonStandardEmailerMessage("Broken"));
    // The message separates its lines with \r.
    EXPECT_NE(list.messages[0].find("\r\"Broken\" as PROGRAM NAME (first line),\r"),
              std::string::npos);

    // No key at all: no stored clients; no store: the desktop's only.
    EXPECT_TRUE(Getemailclientlist(FreshStore().get(), {}).clients.empty());
    EXPECT_EQ(Getemailclientlist(nullptr, {{"a", "A", "\"a\""}}).clients.size(), 1u);
    // Key paths use the backslash as separator, as the Broken key above shows; a name holding one
    // is refused, and so is a blank name.
    EXPECT_FALSE(AddEmailClient(*store, "a\\b", "/x"));
    EXPECT_FALSE(AddEmailClient(*store, " ", "/x"));
}

TEST(EmailClients, ChoosingAndCompletingTheCommand) {
    std::vector<EmailClient> clients{{"Mail One", "\"%PROGRAMFILES%/bin/one\" -a"}, {"Two", ""}};
    // The text need not be the whole name: "One" finds "Mail One". Letter case counts, and the
    // empty text matches nothing.
    EXPECT_EQ(ChooseClient(clients, "One"), 0u);
    EXPECT_EQ(ChooseClient(clients, "one"), std::nullopt);  // letter case counts
    EXPECT_EQ(ChooseClient(clients, ""), std::nullopt);
    EXPECT_EQ(ChooseClient(clients, "Three"), std::nullopt);  // a stored name not offered

    auto store = FreshStore();
    // With no stored folder the default is /usr.
    EXPECT_EQ(ProgramFilesFolder(store.get()), "/usr");
    auto key = store->OpenKey(Root::LocalMachine, kProgramFilesKey, true);
    store->WriteString(*key, kProgramFilesValue, "/opt");
    // ClientCommand replaces %PROGRAMFILES% with /opt and also writes the completed line back into
    // the client, as checked below.
    const std::optional<LaunchCommand> command =
        ClientCommand(clients[0], ProgramFilesFolder(store.get()));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, "/opt/bin/one");
    EXPECT_EQ(command->arguments, StringList{"-a"});
    EXPECT_EQ(clients[0].commandLine, "\"/opt/bin/one\" -a");  // the completed text stays
    // An empty command line gives no command.
    EXPECT_FALSE(ClientCommand(clients[1], "/usr"));
}

// StartProgram returns an empty string on success and "path: reason" otherwise. The sh script
// takes $0 as the output file and writes each remaining argument followed by |.
TEST(ProgramStart, StartsWithoutAShellAndReportsWhatCannotStart) {
    const std::string dir = test::FreshFolder("start");
    // The arguments reach the program one by one, shell characters untouched.
    const LaunchCommand touch{
        "sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", dir + "out", "a b", "$HOME;x"}};
    ASSERT_EQ(StartProgram(touch), "");
    std::string out;
    // The program runs on its own, so the file is polled up to 300 times at 10 ms, about three
    // seconds, until it has content.
    for (int i = 0; i < 300 && out.empty(); ++i) {
        usleep(10000);
        struct stat st {};
        if (::stat((dir + "out").c_str(), &st) == 0 && st.st_size > 0)
            out = test::ReadFile(dir + "out");
    }
    EXPECT_EQ(out, "a b|$HOME;x|");

    EXPECT_EQ(StartProgram({dir + "missing", {}}), dir + "missing: No such file or directory");
    test::WriteFile(dir + "plain", "not a program");
    EXPECT_EQ(StartProgram({dir + "plain", {}}), dir + "plain: Permission denied");
    // An empty program gives its own message rather than a system error text.
    EXPECT_EQ(StartProgram({"", {}}), "no program given");
}

}  // namespace
}  // namespace orvel
