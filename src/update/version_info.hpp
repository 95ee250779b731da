// The version-information file "orvelver.ini" on the update server, and the
// text forms both programs show its numbers in.
//
// The file is in INI form; section and key names match without regard to
// case, and a number that is missing or no whole number reads as 0. Besides
// the release's "version", "time" and "Sections", each item's section names
// its file ("Name"), the server copy's date ("time"), its audience
// ("Usertype") and the SHA-256 of the file ("SHA256", 64 hex digits): a
// file is installed only when its bytes give that digest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.hpp"

namespace orvel::update {

// Paths below the server's base address.
inline constexpr char kVersionFile[] = "orvelver.ini";
inline constexpr char kSignatureFile[] = "orvelver.ini.sig";
inline constexpr char kFilesFolder[] = "updates/files/";
// The local copies in the program folder: the listing's and the start-up's.
inline constexpr char kListingCopy[] = "Orveltemp.ini";
inline constexpr char kStartUpCopy[] = "temp.ini";

inline constexpr std::size_t kMaxValueChars = 255;  // "Sections" and "version"
inline constexpr std::size_t kMaxItems = 255;

// An INI text, read as the Windows profile functions read one: the first
// section of a name holds its keys, the first key of a name wins, values
// are trimmed, lines starting with ";" are comments.
class IniText {
  public:
    explicit IniText(std::string_view text);
    // The value, or `fallback` when the section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // The whole number, or 0 when missing or not one.
    int ReadInteger(std::string_view section, std::string_view key) const;

  private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::vector<Section> sections_;
};

struct UpdateItem {
    std::string section;        // shown as the row's caption
    std::string name = "None";  // the file's name on the server and here
    int time = 0;               // date of the server's copy, yyyymmdd
    std::string usertype = "ALL";
    std::string sha256;  // lower-case hex; empty when the section gives none
};

struct VersionInfo {
    std::string version = "0";  // the full release's, as written
    int time = 0;
    std::vector<UpdateItem> items;  // in the order of "Sections"
};

// The file's content; nothing when "Sections" is empty (an unusable file).
std::optional<VersionInfo> ReadVersionInfo(std::string_view text);
// "version" of "CurrentVersion" as a whole number (0 when missing).
int ReleaseNumber(std::string_view text);

// "." before the second and the third character: 150 -> 1.5.0, 1502 -> 1.5.02.
std::string DottedVersion(std::string_view version);
// "/" before the fifth and the seventh character: 20030717 -> 2003/07/17.
std::string SlashedDate(std::string_view date);
std::string SlashedDate(int date);
// Every "|" a line break: the item section names.
StringList PipesToLines(std::string_view sections);

}  // namespace orvel::update
