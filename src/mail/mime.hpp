// The MIME decoder: walks a message's entities, appends plain text to the
// record's Text, turns HTML, named, encoded and uuencoded parts into
// attachments and scans HTML and named text parts for links.
//
// POP3 TOP hands us the first lines of a message only, so every entity may
// be cut anywhere. A failure ends the decoding of the entity at hand (thrown
// as MimeFailure); whatever was filled in before stays in the record.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"
#include "mail/links.hpp"

namespace orvel {

class TTavMsg;

struct MimeFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PartHeaders {
    std::string ContentType;  // upper case, "TEXT/PLAIN" when absent
    std::string FileName;     // from "name" / "filename", may be empty
    std::string Encoding;     // upper case, "7BIT" when absent
};

PartHeaders ReadPartHeaders(const StringList& lines);

// Removes the leading header lines and the blank lines after them.
void DropHeaderBlock(StringList& lines);

// "--" + the boundary parameter of a Content-Type line; empty when the line
// has none.
std::string BoundaryFromContentType(std::string_view line);

struct UUBegin {
    std::size_t Line = 0;
    std::string FileName;
};
// The first "begin NNN name" line at or after `from`.
std::optional<UUBegin> FindUUBegin(const StringList& lines, std::size_t from = 0);

class MimeDecoder {
  public:
    explicit MimeDecoder(TTavMsg& msg) : msg_(msg), links_(msg) {}

    // Decodes one entity, header block first.
    void DecodePart(StringList lines);
    // Appends one line list per leaf entity of a multipart text.
    void SplitMultipart(std::string_view text, std::vector<StringList>& parts);
    // Makes an attachment from an entity's body lines. Quoted-printable lines
    // are left decoded in `lines`.
    void StoreAttachment(StringList& lines, const std::string& contentType, std::string fileName,
                         const std::string& encoding);
    // Puts the links found so far into the record's link lists; also after
    // a failure, since what was decoded before it stays.
    void Finish() { links_.Finish(); }

  private:
    void DecodeText(StringList& lines, const PartHeaders& h);
    void SplitLines(StringList lines, std::vector<StringList>& parts);

    TTavMsg& msg_;
    LinkScan links_;
    int depth_ = 0;
    bool failureShown_ = false;
};

}  // namespace orvel
