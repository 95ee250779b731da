/*
 * Decodes an attachment's encoded lines into its body, and adds attachments to a collection under
 * their bare file names.
 */
#include "mail/attached_file.hpp"

#include "mail/codecs.hpp"

namespace orvel {

void TAttachedFile::DecodeBase64() {
    Base64Decoder decoder;
    for (const std::string& line : Encoded) decoder.Write(line);
    Body = decoder.Take();
}

void TAttachedFile::DecodeUU() { Body = UUDecode(Encoded); }

TAttachedFile& TAttachedFiles::Add(const std::string& name) {
    TAttachedFile& item = items_.emplace_back();
    const std::size_t sep = name.find_last_of("/\\");
    // Only the part after the last "/" or "\" is kept, so "C:\tmp\a.zip" gives "a.zip".
    item.FileName = sep == std::string::npos ? name : name.substr(sep + 1);
    return item;
}

}  // namespace orvel
