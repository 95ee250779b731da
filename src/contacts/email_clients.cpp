/*
 * Builds the list of e-mail clients that the windows offer and starts one of them.
 * Getemailclientlist puts the mailto: handlers first and the clients from the settings store after
 * them. EmailClientBook::Build keeps that list and shows one message for each stored entry that
 * has no command key. Start and StartChosen expand %ProgramFiles% with the caller's folder (as
 * ProgramFilesFolder gives it), split the line with SplitCommandLine and pass it to StartProgram.
 * A non-empty result from StartProgram is a reason, which is shown to the user.
 */
#include "contacts/email_clients.hpp"

#include "common/desktop_names.hpp"
#include "contacts/program_start.hpp"
#include "platform/prompt.hpp"
#include "store/settings_store.hpp"

namespace orvel {

using store::Root;

std::string NonStandardEmailerMessage(std::string_view name) {
    const std::string n(name);
    return "NON STANDARD emailer ENTRY for " + n +
           "\rPlease use ADD AN EMAIL CLIENT from FILE menu" +
           "\rto correct this problem by giving the full path" +
           "\rto this emailer program (EXE) file... Specify\r\"" + n +
           "\" as PROGRAM NAME (first line),\rand find the right application path on the second "
           "line!";
}

bool IsFilteredClientName(std::string_view name) {
    const std::string upper = UpperCase(name);
    // Substring test on the upper-cased name, so a stored name like "My Hotmail" is filtered
    // because "MY HOTMAIL" contains "HOTMAIL".
    for (const char* word : {"MSN EXPLORER", "HOTMAIL", "MOZILLA"})
        if (upper.find(word) != std::string::npos) return true;
    return false;
}

EmailClientList Getemailclientlist(store::SettingsStore* store,
                                   const std::vector<MailtoApplication>& applications) {
    EmailClientList list;
    for (const MailtoApplication& app : applications)
        list.clients.push_back({app.name, app.commandLine});
    // With no store, only the applications are returned and there are no messages.
    if (!store) return list;
    const std::optional<store::Key> root =
        store->OpenKey(Root::LocalMachine, kEmailClientsKey, false);
    if (!root) return list;
    for (const std::string& name : store->SubKeyNames(*root)) {
        if (IsFilteredClientName(name)) continue;
        EmailClient client{name, {}};
        const std::optional<store::Key> command =
            store->OpenSubKey(*root, name + "\\" + kClientCommandKey, false);
        // A stored entry without a command key is still listed, with an empty command line, and
        // also gets a message. A key whose default string cannot be read also leaves the line
        // empty but adds no message.
        if (!command) {
            list.messages.push_back(NonStandardEmailerMessage(name));
        } else if (const std::optional<std::string> line = store->ReadString(*command, "")) {
            client.commandLine = *line;
        }
        list.clients.push_back(std::move(client));
    }
    return list;
}

std::string ProgramFilesFolder(store::SettingsStore* store) {
    if (store) {
        if (const auto key = store->OpenKey(Root::LocalMachine, kProgramFilesKey, false)) {
            const std::optional<std::string> folder = store->ReadString(*key, kProgramFilesValue);
            // A stored empty value counts as nothing stored.
            if (folder && !folder->empty()) return *folder;
        }
    }
    return kDefaultProgramFiles;
}

std::optional<std::size_t> ChooseClient(const std::vector<EmailClient>& clients,
                                        std::string_view boxText) {
    // An empty text would match every name, since finding an empty string succeeds at position 0,
    // so it is handled first.
    if (boxText.empty()) return std::nullopt;
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (clients[i].name.find(boxText) != std::string::npos) return i;
    return std::nullopt;
}

std::optional<LaunchCommand> ClientCommand(EmailClient& client, std::string_view programFiles) {
    client.commandLine = ReplaceProgramFiles(client.commandLine, programFiles);
    LaunchCommand command = SplitCommandLine(client.commandLine);
    if (command.program.empty()) return std::nullopt;
    return command;
}

bool AddEmailClient(store::SettingsStore& store, std::string_view name,
                    std::string_view commandLine) {
    // A backslash would make the name a path of keys.
    if (TrimView(name).empty() || name.find('\\') != std::string_view::npos) return false;
    const std::optional<store::Key> key = store.OpenKey(
        Root::LocalMachine,
        std::string(kEmailClientsKey) + "\\" + std::string(name) + "\\" + kClientCommandKey, true);
    if (!key) return false;
    // An unquoted line is wrapped whole: `/opt/mail -x` is stored as `"/opt/mail -x"`, which
    // SplitCommandLine reads as one program with no arguments.
    const std::string line = !commandLine.empty() && commandLine.front() == '"'
                                 ? std::string(commandLine)
                                 : "\"" + std::string(commandLine) + "\"";
    // Written as the key's default (unnamed) value, which is where Getemailclientlist reads it.
    return store.WriteString(*key, "", line);
}

void EmailClientBook::Build(store::SettingsStore* store,
                            const std::vector<MailtoApplication>& applications, Prompt& prompt) {
    EmailClientList list = Getemailclientlist(store, applications);
    clients_ = std::move(list.clients);
    // The messages are shown only after the list has been replaced, one prompt per stored entry
    // without a command.
    for (const std::string& message : list.messages) prompt.Message(ForThisDesktop(message));
}

StringList EmailClientBook::Names() const {
    StringList names;
    for (const EmailClient& c : clients_) names.push_back(c.name);
    return names;
}

bool EmailClientBook::Start(std::size_t index, std::string_view programFiles, Prompt& prompt) {
    if (index >= clients_.size()) return false;
    const std::optional<LaunchCommand> command = ClientCommand(clients_[index], programFiles);
    const std::string why = command ? StartProgram(*command) : "no command line";
    if (why.empty()) return true;
    prompt.Message(ForThisDesktop(kProgramNotFound) + "\r" + why);
    return false;
}

bool EmailClientBook::StartChosen(std::string_view boxText, std::string_view programFiles,
                                  Prompt& prompt) {
    const std::optional<std::size_t> index = ChooseClient(clients_, boxText);
    // Returns false without any prompt when no entry matches.
    return index && Start(*index, programFiles, prompt);
}

}  // namespace orvel
