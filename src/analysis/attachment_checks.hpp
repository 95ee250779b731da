// What the analysis looks for in a message's first attachment: an executable
// name, a text that stands in for an empty or short body, and links.
#pragma once

#include "mail/tav_msg.hpp"

namespace orvel {

// The first attachment's name holds .VBS, .EXE, .PIF, .BAT or .COM anywhere.
bool HasDangerousAttachment(const TTavMsg& m);
// Takes the text of a "MESSAGE.TXT" or ".HTM" first attachment into
// HTMLtoTEXT and collects its links; an HTML one with an inline-frame
// content-id sign gets "-Virus Al." and 99 points.
void InspectFirstAttachment(TTavMsg& m);
// Collects the links of an HTML first attachment.
void ScanHtmlAttachmentLinks(TTavMsg& m);

}  // namespace orvel
