// orvel-check sign-release: signs a release's version file for whoever
// publishes, so the programs install what it names.
//
//   sign-release [--files DIR] VERSIONFILE KEYFILE
//
// Writes VERSIONFILE + ".sig" (the Ed25519 signature, 64 bytes) with the
// private key of KEYFILE (PEM). With --files, every item must have its file
// in DIR and its "SHA256" must be that file's digest; nothing is signed
// otherwise, so a release never goes out naming a file it does not ship.
#include <iostream>

#include "cli/commands.hpp"
#include "platform/safe_file.hpp"
#include "update/file_name.hpp"
#include "update/release_signature.hpp"
#include "update/version_info.hpp"

namespace orvel::cli {

namespace {

constexpr char kUsage[] = "usage: orvel-check sign-release [--files DIR] VERSIONFILE KEYFILE\n";

// The items whose file in `folder` is missing or differs from its digest.
int CheckItems(const update::VersionInfo& info, const std::string& folder) {
    int problems = 0;
    for (const update::UpdateItem& item : info.items) {
        std::string bytes;
        std::string why;
        if (!update::IsPlainFileName(item.name))
            why = "is no plain file name";
        else if (!ReadWholeFile(folder + "/" + item.name, bytes))
            why = "has no file in " + folder;
        else if (item.sha256.empty())
            why = "has no SHA256 (it is " + update::Sha256Hex(bytes) + ")";
        else if (item.sha256 != update::Sha256Hex(bytes))
            why = "has the SHA256 " + item.sha256 + " but its file has " + update::Sha256Hex(bytes);
        if (why.empty()) continue;
        std::cerr << "orvel-check: item [" << item.section << "] \"" << item.name << "\" " << why
                  << "\n";
        ++problems;
    }
    return problems;
}

}  // namespace

int RunSignRelease(const std::vector<std::string>& args) {
    std::string files;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    std::string text, key;
    FileError error;
    if (!ReadWholeFile(rest[0], text, &error)) {
        std::cerr << "orvel-check: " << rest[0] << ": " << error.Text() << "\n";
        return 1;
    }
    if (!ReadWholeFile(rest[1], key, &error)) {
        std::cerr << "orvel-check: " << rest[1] << ": " << error.Text() << "\n";
        return 1;
    }
    const auto info = update::ReadVersionInfo(text);
    if (!info) {
        std::cerr << "orvel-check: " << rest[0]
                  << ": no items (\"Sections\" of [CurrentVersion] is empty)\n";
        return 1;
    }
    if (!files.empty() && CheckItems(*info, files) > 0) return 1;
    std::string why;
    const auto signature = update::SignRelease(text, key, &why);
    if (!signature) {
        std::cerr << "orvel-check: " << rest[1] << ": " << why << "\n";
        return 1;
    }
    if (!WriteFileAtomically(rest[0] + ".sig", *signature)) {
        std::cerr << "orvel-check: " << rest[0] << ".sig cannot be written\n";
        return 1;
    }
    std::cout << rest[0] << ".sig written (" << info->items.size() << " items)\n";
    return 0;
}

}  // namespace orvel::cli
