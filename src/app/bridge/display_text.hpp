// Message bytes made into text for the screen.
//
// The core keeps a message's text as the bytes it received; only the windows
// decode, and only for showing (files keep the bytes). Decoding tries the
// charset the message declares, then UTF-8, then Windows-1252, the charset
// of most undeclared 8-bit mail. It never fails: a byte no charset can read
// shows as U+FFFD.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace orvel::gui {

QString DisplayText(std::string_view bytes, std::string_view declaredCharset = {});

// A header field's value as the message wrote it (RawHeaderField), its
// encoded words shown in their charsets: subjects, senders, recipients.
// 8-bit bytes outside encoded words that are not UTF-8 are read in
// `textCharset`, the charset of the message's text, when it has one: mail
// programs that write raw 8-bit headers write them in the text's charset.
QString HeaderDisplayText(std::string_view rawValue, std::string_view textCharset = {});
// Header `name` ("Subject", "From") of a message's header lines shown in its
// charsets (the Content-Type's for raw 8-bit bytes); nothing when the
// message has no such header.
std::optional<QString> MessageHeaderText(const StringList& headers, std::string_view name);

// DisplayText, and where each of `byteOffsets` (ascending) falls in the text
// shown: the position of the first character that begins at or after it.
struct MappedText {
    QString text;
    std::vector<qsizetype> positions;  // one per offset
};
MappedText DisplayTextMapped(std::string_view bytes, std::string_view declaredCharset,
                             const std::vector<std::size_t>& byteOffsets);

}  // namespace orvel::gui
