#include "mail/mime.hpp"

#include <algorithm>
#include <iterator>

#include "common/integer.hpp"
#include "mail/codecs.hpp"
#include "mail/headers.hpp"
#include "mail/links.hpp"
#include "mail/tav_msg.hpp"
#include "platform/prompt.hpp"

namespace orvel {

namespace {

// Real mail nests a handful of levels; anything deeper is built to exhaust
// the stack, and its deeper entities are simply not decoded.
constexpr int kMaxDepth = 64;

class DepthGuard {
  public:
    explicit DepthGuard(int& depth) : depth_(depth) {
        if (++depth_ > kMaxDepth) {
            --depth_;
            throw MimeFailure("MIME entities nested too deeply");
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    int& depth_;
};

std::string StripFileName(std::string name) {
    name = Trim(name);
    if (name.empty()) return name;
    name.erase(0, 1);  // the "=" behind the parameter name
    if (const std::size_t semi = name.find(';'); semi != std::string::npos) name.resize(semi);
    name = Trim(name);
    auto isQuote = [](char c) { return c == '"' || c == '\''; };
    if (!name.empty() && isQuote(name.front())) name.erase(0, 1);
    if (!name.empty() && isQuote(name.back())) name.pop_back();
    return Trim(DecodeEncodedWords(name));
}

// Lines handed over from outside may still hold a bare CR or LF; a multipart
// body is split at every line break, so those lines are split first.
void SplitEmbeddedBreaks(StringList& lines) {
    const bool clean = std::none_of(lines.begin(), lines.end(),
                                    [](const std::string& l) { return HoldsLineBreak(l); });
    if (!clean) lines = orvel::SplitLines(JoinLines(lines));
}

std::string JoinedWithoutFinalBreak(const StringList& lines) {
    std::string text = JoinLines(lines);
    if (!text.empty()) text.resize(text.size() - 2);
    return text;
}

}  // namespace

PartHeaders ReadPartHeaders(const StringList& lines) {
    PartHeaders h;
    std::string name;
    if (auto ct = FindHeader("CONTENT-TYPE:", lines)) {
        h.ContentType = UpperCase(HeaderValue("CONTENT-TYPE:", *ct));
        // "NAME" also finds "filename=": whichever comes first in the line wins.
        name = HeaderValue("NAME", *ct);
    } else {
        h.ContentType = "TEXT/PLAIN";
    }
    if (auto cte = FindHeader("CONTENT-TRANSFER-ENCODING:", lines))
        h.Encoding = UpperCase(HeaderValue("CONTENT-TRANSFER-ENCODING:", *cte));
    else
        h.Encoding = "7BIT";
    if (name.empty())
        if (auto cd = FindHeader("CONTENT-DISPOSITION:", lines))
            name = HeaderValue("FILENAME", *cd);
    h.FileName = StripFileName(std::move(name));
    return h;
}

void DropHeaderBlock(StringList& lines) {
    std::size_t i = 0;
    while (i < lines.size() && !TrimView(lines[i]).empty()) ++i;
    while (i < lines.size() && TrimView(lines[i]).empty()) ++i;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string BoundaryFromContentType(std::string_view line) {
    const std::size_t at = FindNoCase(line, "BOUNDARY");
    if (at == std::string_view::npos) return {};
    std::string b = Trim(line.substr(at + 8, 72));
    if (!b.empty()) b.erase(0, 1);  // the "="
    b = Trim(b);
    if (!b.empty() && b.front() == '"') {
        b.erase(0, 1);
        if (const std::size_t q = b.find('"'); q != std::string::npos) b.resize(q);
    }
    if (const std::size_t semi = b.find(';'); semi != std::string::npos) b.resize(semi);
    return "--" + Trim(b);
}

std::optional<UUBegin> FindUUBegin(const StringList& lines, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() <= 10 || !StartsWithNoCase(l, "begin")) continue;
        const std::optional<int> mode =
            ParseInteger<int>(TrimView(std::string_view(l).substr(6, 3)), {.minus = false});
        if (!mode || *mode <= 0 || *mode >= 777) continue;
        return UUBegin{i, l.substr(10, 64)};
    }
    return std::nullopt;
}

void MimeDecoder::StoreAttachment(StringList& lines, const std::string& contentType,
                                  std::string fileName, const std::string& encoding) {
    if (fileName.empty()) {
        fileName = msg_.Subject;
        const char* ext = contentType == "TEXT/HTML"    ? ".html"
                          : contentType == "IMAGE/JPEG" ? ".jpeg"
                          : contentType == "IMAGE/GIF"  ? ".gif"
                                                        : nullptr;
        if (ext) {
            if (const std::size_t dot = fileName.rfind('.'); dot != std::string::npos)
                fileName.resize(dot);
            fileName += ext;
        }
    }
    std::erase_if(fileName, [](char c) {
        return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
    TAttachedFile& item = msg_.Attachments.Add(fileName);

    if (encoding == "BASE64" || encoding == "X-UUENCODE") {
        item.Encoded = std::move(lines);
        try {
            if (encoding == "BASE64")
                item.DecodeBase64();
            else
                item.DecodeUU();
        } catch (...) {
            lines = std::move(item.Encoded);
            item.Encoded.clear();
            throw;
        }
        lines = std::move(item.Encoded);
        item.Encoded.clear();
    } else {
        if (encoding == "QUOTED-PRINTABLE") lines = orvel::SplitLines(QPDecode(JoinLines(lines)));
        item.Body = JoinedWithoutFinalBreak(lines);
    }
}

void MimeDecoder::DecodeText(StringList& lines, const PartHeaders& h) {
    DropHeaderBlock(lines);
    if (!h.FileName.empty() || h.ContentType == "TEXT/HTML") {
        StoreAttachment(lines, h.ContentType, h.FileName, h.Encoding);
        for (const std::string& line : lines) links_.Scan(line);
        return;
    }
    // uuencoded blocks inside the text become attachments; their "end" line
    // stays in the text. The text is rebuilt in one pass rather than cut
    // block by block, which would cost the square of the line count.
    //
    // A TOP cut often ends inside a block, before its "end" line. The block
    // so far is still the attachment, under the name its "begin" line gives,
    // so the attachment checks judge the cut message as the whole one; and
    // the text before it stays the body, even when the lines after the
    // "begin" line turn out not to be uuencode at all.
    StringList kept;
    kept.reserve(lines.size());
    for (std::size_t from = 0;;) {
        const auto uu = FindUUBegin(lines, from);
        const std::size_t begin = uu ? uu->Line : lines.size();
        std::move(lines.begin() + static_cast<std::ptrdiff_t>(from),
                  lines.begin() + static_cast<std::ptrdiff_t>(begin), std::back_inserter(kept));
        if (!uu) break;
        std::size_t end = begin;
        StringList block;
        for (; end < lines.size() && !EqualsNoCase(TrimView(lines[end]), "end"); ++end)
            if (!lines[end].empty()) block.push_back(std::move(lines[end]));
        const bool cut = end == lines.size();
        try {
            StoreAttachment(block, "APPLICATION/OCTET-STREAM", uu->FileName, "X-UUENCODE");
        } catch (const std::exception&) {
            // A whole block that cannot be decoded ends the entity; a cut one
            // keeps its attachment, without a body, and the text before it.
            if (!cut) throw;
        }
        from = end;
    }
    lines = std::move(kept);
    if (h.Encoding == "QUOTED-PRINTABLE")
        lines = orvel::SplitLines(QPDecode(JoinLines(lines)));
    else if (h.Encoding == "BASE64")
        lines = orvel::SplitLines(Base64Decode(JoinLines(lines)));
    msg_.Text.insert(msg_.Text.end(), std::make_move_iterator(lines.begin()),
                     std::make_move_iterator(lines.end()));
}

void MimeDecoder::DecodePart(StringList lines) {
    DepthGuard guard(depth_);
    const PartHeaders h = ReadPartHeaders(lines);
    if (h.ContentType.find("TEXT") != std::string::npos) {
        DecodeText(lines, h);
        return;
    }
    if (h.ContentType.find("MULTIPART") != std::string::npos) {
        SplitEmbeddedBreaks(lines);
        std::vector<StringList> parts;
        SplitLines(std::move(lines), parts);
        for (StringList& part : parts) DecodePart(std::move(part));
        return;
    }
    const bool named = !h.FileName.empty();
    if (h.Encoding == "X-UUENCODE" || named) {
        DropHeaderBlock(lines);
        StoreAttachment(lines, h.ContentType, h.FileName, h.Encoding);
    } else if (h.ContentType == "MESSAGE/RFC822") {
        DropHeaderBlock(lines);
        DecodePart(std::move(lines));
    } else if (h.Encoding == "BASE64" || h.Encoding == "QUOTED-PRINTABLE") {
        DropHeaderBlock(lines);
        StoreAttachment(lines, h.ContentType, h.FileName, h.Encoding);
    } else {
        DropHeaderBlock(lines);
        msg_.Text.insert(msg_.Text.end(), std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
    }
}

void MimeDecoder::SplitMultipart(std::string_view text, std::vector<StringList>& parts) {
    SplitLines(orvel::SplitLines(text), parts);
}

// Works on lines that hold no line breaks, so that a closed part can be split
// again as it stands instead of being joined into a text and cut up anew.
void MimeDecoder::SplitLines(StringList lines, std::vector<StringList>& parts) {
    const auto ct = FindHeader("CONTENT-TYPE:", lines);
    if (!ct ||
        UpperCase(HeaderValue("CONTENT-TYPE:", *ct)).find("MULTIPART") == std::string::npos) {
        parts.push_back(std::move(lines));
        return;
    }
    DepthGuard guard(depth_);
    DropHeaderBlock(lines);
    const std::string boundary = BoundaryFromContentType(*ct);
    // Without a boundary there is nothing to split at, and no part to decode.
    if (boundary.empty()) return;
    const std::string endMark = boundary + "--";

    std::size_t i = 0;
    while (i < lines.size() && lines[i] != boundary) ++i;  // the preamble goes
    StringList current;
    for (++i; i < lines.size(); ++i) {
        if (lines[i] == endMark) break;
        if (lines[i] == boundary) {
            try {
                SplitLines(std::move(current), parts);
            } catch (const std::exception&) {
                // Once per message: a crafted body could otherwise queue up
                // a message box for each of thousands of broken parts.
                Prompt* p = msg_.GetPrompt();
                if (p && !failureShown_) p->Message("Parsing failed");
                failureShown_ = true;
            }
            current.clear();
            // The line after a boundary is taken unseen. A TOP cut that ends
            // right on a boundary line opens no part: the parts before it
            // are complete, and there is nothing after it to decode.
            if (++i == lines.size()) return;
        }
        current.push_back(std::move(lines[i]));
    }
    SplitLines(std::move(current), parts);
}

}  // namespace orvel
