// The e-mail clients the program can start: the installed applications that
// handle mailto: links, then the clients the user added, which live under
// "SOFTWARE\Clients\Mail" of the store's machine-wide root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"
#include "contacts/command_line.hpp"
#include "contacts/desktop_entries.hpp"

namespace orvel {

class Prompt;

namespace store {
class SettingsStore;
}

inline constexpr const char* kEmailClientsKey = "SOFTWARE\\Clients\\Mail";
inline constexpr const char* kClientCommandKey = "shell\\open\\command";
// Where the program-files folder is kept (string "ProgramFilesDir"), and
// what it is when nothing is kept there.
inline constexpr const char* kProgramFilesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kProgramFilesValue = "ProgramFilesDir";
inline constexpr const char* kDefaultProgramFiles = "/usr";

inline constexpr std::string_view kProgramNotFound =
    "Program not found! Please edit your Windows registry!";

struct EmailClient {
    std::string name;
    std::string commandLine;  // empty when the stored client has no command
};

// The message for a stored client without a "shell\open\command" key.
std::string NonStandardEmailerMessage(std::string_view name);

// True for a stored name that stands for a web-mail or browser entry
// (upper case holds "MSN EXPLORER", "HOTMAIL" or "MOZILLA").
bool IsFilteredClientName(std::string_view name);

// What building the list found.
struct EmailClientList {
    std::vector<EmailClient> clients;
    StringList messages;  // one NonStandardEmailerMessage per stored client without command
};

// The clients: `applications` in their order, then the stored ones in the
// store's order without the filtered names. `store` may be null.
EmailClientList Getemailclientlist(store::SettingsStore* store,
                                   const std::vector<MailtoApplication>& applications);

// The program-files folder: the stored "ProgramFilesDir", else /usr.
std::string ProgramFilesFolder(store::SettingsStore* store);

// The client the account's client name chooses: the first whose name holds
// `boxText` (letter case counts); none for an empty text.
std::optional<std::size_t> ChooseClient(const std::vector<EmailClient>& clients,
                                        std::string_view boxText);

// The command a client starts, its "%ProgramFiles%" completed (which stays
// in the entry). nullopt when there is no program to start.
std::optional<LaunchCommand> ClientCommand(EmailClient& client, std::string_view programFiles);

// Stores a client added by the user. A command line already in double
// quotes is kept as typed; otherwise the whole line is taken as the
// program's path and put in double quotes. False when nothing was written.
bool AddEmailClient(store::SettingsStore& store, std::string_view name,
                    std::string_view commandLine);

// The client entries as the windows show them (the account form's
// "Email client:" box, the "Email Client" drop-down) and how one starts.
class EmailClientBook {
  public:
    // `Getemailclientlist`: the entries built again; each stored client
    // without a command is told through `prompt`.
    void Build(store::SettingsStore* store, const std::vector<MailtoApplication>& applications,
               Prompt& prompt);
    const std::vector<EmailClient>& Clients() const { return clients_; }
    StringList Names() const;

    // Starts the entry at `index` (a drop-down item). A missing command or a
    // program that cannot start is told through `prompt`. False when
    // nothing was started.
    bool Start(std::size_t index, std::string_view programFiles, Prompt& prompt);
    // "Email Client" and "Current emailer": the entry ChooseClient picks for
    // the account's client name; nothing when none qualifies.
    bool StartChosen(std::string_view boxText, std::string_view programFiles, Prompt& prompt);

  private:
    std::vector<EmailClient> clients_;
};

}  // namespace orvel
