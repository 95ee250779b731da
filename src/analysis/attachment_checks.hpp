// What the analysis looks for in a message's first attachment: an executable
// name, a text that stands in for an empty or short body, and links.
#pragma once

#include <optional>
#include <string>

#include "mail/tav_msg.hpp"

namespace orvel {

// The first attachment's name holds .VBS, .EXE, .PIF, .BAT or .COM anywhere.
bool HasDangerousAttachment(const TTavMsg& m);
// Takes the text of a "MESSAGE.TXT" or ".HTM" first attachment into
// HTMLtoTEXT and collects its links; an HTML one with an inline-frame
// content-id sign gets "-Virus Al." and 99 points.
//
// An empty body has its attachment inspected twice; `converted`, when given,
// keeps the HTML conversion of the first time for the second (the converter
// gives the same text for the same page, and it is the costly part).
void InspectFirstAttachment(TTavMsg& m, std::optional<std::string>* converted = nullptr);
// Collects the links of an HTML first attachment.
void ScanHtmlAttachmentLinks(TTavMsg& m);

}  // namespace orvel
