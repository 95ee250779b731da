// A release as the tests publish it: items with the bytes the server
// serves and the digest the version file gives for them.
#pragma once

#include <string>
#include <vector>

#include "update/release_signature.hpp"

namespace orvel::test {

struct ReleaseItem {
    std::string section;
    std::string name;
    std::string bytes;        // what the server serves
    std::string digest = {};  // what the version file gives; empty: that of `bytes`
};

// Release 150 of 2003/07/17 offering `items`, each dated 2003/08/01.
inline std::string VersionFileText(const std::vector<ReleaseItem>& items) {
    std::string ini = "[CurrentVersion]\r\nversion=150\r\ntime=20030717\r\nSections=";
    for (std::size_t i = 0; i < items.size(); ++i) ini += (i ? "|" : "") + items[i].section;
    ini += "\r\n";
    for (const ReleaseItem& item : items)
        ini += "[" + item.section + "]\r\nName=" + item.name + "\r\ntime=20030801\r\nSHA256=" +
               (item.digest.empty() ? update::Sha256Hex(item.bytes) : item.digest) + "\r\n";
    return ini;
}

}  // namespace orvel::test
