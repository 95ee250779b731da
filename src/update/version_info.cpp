/*
 * Parses INI text into ordered sections of ordered key/value pairs and looks values up by
 * case-insensitive first match. ReadVersionInfo reads the release fields from "CurrentVersion",
 * then builds one item for each section named in its pipe-separated "Sections" value. The date and
 * version helpers insert marks at fixed character positions.
 */
#include "update/version_info.hpp"

#include <cctype>

#include "common/integer.hpp"

namespace orvel::update {

namespace {
constexpr char kCurrentVersion[] = "CurrentVersion";

// Exactly 64 hex digits of either case; any other value leaves the item's digest empty.
bool IsHexDigest(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
// `text` with `mark` put before the characters at the 0-based positions
// `first` and `second`, where the text has them.
std::string MarkedBefore(std::string_view text, char mark, std::size_t first, std::size_t second) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == first || i == second) out += mark;
        out += text[i];
    }
    return out;
}

}  // namespace

// A header line without "]" is skipped, so the key lines after it go to the previous section. Key
// lines before any header are dropped. A line is split at its first "=", so "a=b=c" gives key "a"
// the value "b=c".
IniText::IniText(std::string_view text) {
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = TrimView(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            // The name is whatever lies between "[" and the first "]", trimmed; "[]" gives an
            // empty name and text after "]" is ignored.
            sections_.push_back({Trim(line.substr(1, close - 1)), {}});
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || sections_.empty()) continue;
        sections_.back().values.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
}

std::string IniText::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    for (const Section& s : sections_) {
        if (!EqualsNoCase(s.name, section)) continue;
        for (const auto& [name, value] : s.values)
            if (EqualsNoCase(name, key)) return value;
        // Stops at the first section whose name matches, so a later section of the same name is
        // never searched.
        break;
    }
    return std::string(fallback);
}

int IniText::ReadInteger(std::string_view section, std::string_view key) const {
    // A missing key reads as the empty string, which gives no number and so 0.
    return ParseInteger<int>(ReadString(section, key, "")).value_or(0);
}

std::optional<VersionInfo> ReadVersionInfo(std::string_view text) {
    const IniText ini(text);
    VersionInfo info;
    // The value is cut to 255 characters, so a longer "Sections" may lose the tail of its last
    // name.
    info.version = ini.ReadString(kCurrentVersion, "version", "0").substr(0, kMaxValueChars);
    info.time = ini.ReadInteger(kCurrentVersion, "time");
    const std::string sections =
        ini.ReadString(kCurrentVersion, "Sections", "").substr(0, kMaxValueChars);
    // A missing or empty "Sections" makes the whole file unusable.
    if (sections.empty()) return std::nullopt;
    for (const std::string& section : PipesToLines(sections)) {
        // At most 255 items; the sections listed after them are ignored.
        if (info.items.size() == kMaxItems) break;
        UpdateItem item;
        item.section = section;
        // A listed section that the file lacks still gives an item with the defaults "None", 0,
        // "ALL" and no digest.
        item.name = ini.ReadString(section, "Name", "None");
        item.time = ini.ReadInteger(section, "time");
        item.usertype = ini.ReadString(section, "Usertype", "ALL");
        // Lower-cased first, so an upper-case digest in the file passes the check and is stored in
        // lower case.
        const std::string digest = LowerCase(ini.ReadString(section, "SHA256", ""));
        if (IsHexDigest(digest)) item.sha256 = digest;
        info.items.push_back(std::move(item));
    }
    return info;
}

int ReleaseNumber(std::string_view text) {
    return IniText(text).ReadInteger(kCurrentVersion, "version");
}

std::string DottedVersion(std::string_view version) { return MarkedBefore(version, '.', 1, 2); }

std::string SlashedDate(std::string_view date) { return MarkedBefore(date, '/', 4, 6); }

std::string SlashedDate(int date) { return SlashedDate(std::to_string(date)); }

StringList PipesToLines(std::string_view sections) {
    std::string text(sections);
    for (char& c : text)
        if (c == '|') c = '\n';
    return SplitLines(text);
}

}  // namespace orvel::update
