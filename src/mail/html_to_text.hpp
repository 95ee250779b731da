// Readable plain text from an HTML document, for the analysis (the text of
// an HTML attachment) and the viewer.
#pragma once

#include <string>
#include <string_view>

namespace orvel {

// Tags dropped, scripts and styles dropped with their content, entities
// resolved, block elements and <br> on lines of their own, runs of white
// space folded to one blank. Bytes in, bytes out: the input's bytes are taken
// as they stand (each one a character of its own), so a message in any
// single-byte charset or in UTF-8 comes out in the charset it came in with;
// a character an entity names that has no single byte goes out as UTF-8.
// Lines are separated by CR LF.
std::string ConvertHtmlToText(std::string_view html);

}  // namespace orvel
