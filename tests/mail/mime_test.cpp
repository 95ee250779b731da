#include "mail/mime.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "mail/tav_msg.hpp"
#include "platform/scripted_prompt.hpp"

namespace orvel {
namespace {

struct Parsed {
    ScriptedPrompt prompt;
    TTavMsg msg{&prompt};
    explicit Parsed(const std::string& raw) { msg.SetRawMail(SplitLines(raw)); }
};

StringList Names(const TTavMsg& m) {
    StringList names;
    for (const auto& a : m.Attachments) names.push_back(a.FileName);
    return names;
}

TEST(ReadPartHeaders, Table) {
    const struct {
        StringList lines;
        const char* type;
        const char* name;
        const char* encoding;
    } cases[] = {
        {{"Subject: x"}, "TEXT/PLAIN", "", "7BIT"},
        {{"Content-Type: image/gif; name=\"a.gif\"", "Content-Transfer-Encoding: base64"},
         "IMAGE/GIF",
         "a.gif",
         "BASE64"},
        // Whichever of name and filename comes first in the line wins.
        {{"Content-Type: x/y; filename='first.txt'; name=second.txt"}, "X/Y", "first.txt", "7BIT"},
        {{"Content-Type: x/y; name=second.txt; filename=first.txt"}, "X/Y", "second.txt", "7BIT"},
        {{"Content-Type: application/pdf", "Content-Disposition: attachment;",
          "\tfilename=\"=?utf-8?Q?r=C3=A9sum=C3=A9.pdf?=\""},
         "APPLICATION/PDF",
         "r\xC3\xA9sum\xC3\xA9.pdf",
         "7BIT"},
        {{"Content-Type: text/plain;", " name=\"folded.txt\"",
          "Content-Transfer-Encoding: Quoted-Printable"},
         "TEXT/PLAIN",
         "folded.txt",
         "QUOTED-PRINTABLE"},
    };
    for (const auto& c : cases) {
        const PartHeaders h = ReadPartHeaders(c.lines);
        EXPECT_EQ(h.ContentType, c.type) << c.lines[0];
        EXPECT_EQ(h.FileName, c.name) << c.lines[0];
        EXPECT_EQ(h.Encoding, c.encoding) << c.lines[0];
    }
}

TEST(BoundaryFromContentType, Table) {
    const struct {
        const char* line;
        const char* boundary;
    } cases[] = {
        {"Content-Type: multipart/mixed; boundary=\"abc def\"", "--abc def"},
        {"Content-Type: multipart/mixed; BOUNDARY=plain; charset=x", "--plain"},
        {"Content-Type: multipart/mixed;boundary= \"q\"; x=y", "--q"},
        {"Content-Type: multipart/mixed", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BoundaryFromContentType(c.line), c.boundary) << c.line;
}

TEST(FindUUBegin, Table) {
    const struct {
        StringList lines;
        bool found;
        std::size_t line;
        const char* name;
    } cases[] = {
        {{"text", "begin 644 photo.jpg"}, true, 1, "photo.jpg"},
        {{"BEGIN 600 a.bin"}, true, 0, "a.bin"},
        {{"begin 777 a.bin"}, false, 0, ""},  // bounds are exclusive
        {{"begin 000 a.bin"}, false, 0, ""},
        {{"begin 64x a.bin"}, false, 0, ""},
        {{"begin 644 "}, false, 0, ""},  // ten characters are not enough
        {{"beginning of the story"}, false, 0, ""},
    };
    for (const auto& c : cases) {
        const auto uu = FindUUBegin(c.lines);
        ASSERT_EQ(uu.has_value(), c.found) << c.lines.back();
        if (!uu) continue;
        EXPECT_EQ(uu->Line, c.line);
        EXPECT_EQ(uu->FileName, c.name);
    }
}

TEST(DropHeaderBlock, HeadersAndBlankLinesGo) {
    StringList lines = {"A: 1", "B: 2", "", "  ", "body", "", "more"};
    DropHeaderBlock(lines);
    EXPECT_EQ(lines, (StringList{"body", "", "more"}));
    StringList onlyHeaders = {"A: 1"};
    DropHeaderBlock(onlyHeaders);
    EXPECT_TRUE(onlyHeaders.empty());
}

TEST(DecodePart, SinglePartHtmlBecomesAttachmentNamedAfterSubject) {
    Parsed p(
        "Subject: Deal of the day. Act now\r\n"
        "Content-Type: text/html\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "<a href=3D\"http://www.shop1.com/buy2.html?id=3D7\">Buy</a>\r\n"
        "<img src=3D\"http://www.shop.com/pic.gif\">\r\n");
    const TTavMsg& m = p.msg;
    EXPECT_TRUE(m.Text.empty());
    ASSERT_EQ(m.Attachments.Count(), 1u);
    EXPECT_EQ(m.Attachments[0].FileName, "Deal of the day.html");
    EXPECT_EQ(m.Attachments[0].Body,
              "<a href=\"http://www.shop1.com/buy2.html?id=7\">Buy</a>\r\n"
              "<img src=\"http://www.shop.com/pic.gif\">");
    // The links were read from the decoded lines.
    EXPECT_EQ(m.HTMLlinks.Lines(), StringList{"www.shop.com/buy.html?id"});
    EXPECT_EQ(m.NbTotalLinks, 2);
    EXPECT_EQ(m.NbPictures, 1);
    EXPECT_EQ(m.NbLegitlinks, 1);
}

TEST(DecodePart, AttachmentNamesDerivedFromSubject) {
    const struct {
        const char* subject;
        const char* type;
        const char* name;
    } cases[] = {
        {"Re: a/b: c?", "text/html", "Re ab c.html"},
        {"photo.png", "image/jpeg", "photo.jpeg"},
        {"no dot", "image/gif", "no dot.gif"},
        {"v1.2 notes", "application/pdf", "v1.2 notes"},  // other types keep the subject
    };
    for (const auto& c : cases) {
        Parsed p(std::string("Subject: ") + c.subject + "\r\nContent-Type: " + c.type +
                 "\r\nContent-Transfer-Encoding: base64\r\n\r\nZm9v\r\n");
        ASSERT_EQ(p.msg.Attachments.Count(), 1u) << c.subject;
        EXPECT_EQ(p.msg.Attachments[0].FileName, c.name);
        EXPECT_EQ(p.msg.Attachments[0].Body, "foo");
    }
}

const char* const kMultipart =
    "Subject: mixed\r\n"
    "Content-Type: multipart/alternative; boundary=\"XX\"\r\n"
    "\r\n"
    "This is the preamble.\r\n"
    "--XX\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "Hello=20there, soft=\r\n"
    "break\r\n"
    "--XX\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<p>Visit www.example.com/offer now</p>\r\n"
    "--XX--\r\n"
    "epilogue\r\n";

TEST(DecodePart, MultipartTextThenHtml) {
    Parsed p(kMultipart);
    const TTavMsg& m = p.msg;
    EXPECT_EQ(m.Text, (StringList{"Hello there, softbreak"}));
    ASSERT_EQ(m.Attachments.Count(), 1u);
    EXPECT_EQ(m.Attachments[0].FileName, "mixed.html");
    EXPECT_EQ(m.Attachments[0].Body, "<p>Visit www.example.com/offer now</p>");
    EXPECT_EQ(m.HTMLlinks.Lines(), StringList{"www.example.com/offer"});
    EXPECT_EQ(m.ContentType, "MULTIPART/ALTERNATIVE");
    EXPECT_EQ(p.prompt.Count(), 0u);
}

TEST(DecodePart, NestedMultipartIsFlattened) {
    Parsed p(
        "Content-Type: multipart/mixed; boundary=outer\r\n\r\n"
        "--outer\r\n"
        "Content-Type: multipart/alternative; boundary=inner\r\n\r\n"
        "--inner\r\n\r\nfirst\r\n"
        "--inner\r\nContent-Type: text/html\r\n\r\n<b>second</b>\r\n"
        "--inner--\r\n"
        "--outer\r\n"
        "Content-Type: application/octet-stream; name=\"a.exe\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nTVqQ\r\n"
        "--outer\r\n"
        "Content-Type: message/rfc822\r\n\r\n"
        "Subject: inner message\r\n\r\n"
        "embedded text\r\n"
        "--outer--\r\n");
    EXPECT_EQ(p.msg.Text, (StringList{"first", "embedded text"}));
    EXPECT_EQ(Names(p.msg), (StringList{".html", "a.exe"}));
    EXPECT_EQ(p.msg.Attachments[1].Body, "MZ\x90");
}

TEST(DecodePart, UuencodedBlockInTextBecomesAttachment) {
    Parsed p(
        "Subject: uu\r\n\r\n"
        "see attached\r\n"
        "begin 644 cat.txt\r\n"
        "#0V%T\r\n"
        "\r\n"
        "`\r\n"
        "end\r\n"
        "bye\r\n");
    EXPECT_EQ(p.msg.Text, (StringList{"see attached", "end", "bye"}));
    ASSERT_EQ(p.msg.Attachments.Count(), 1u);
    EXPECT_EQ(p.msg.Attachments[0].FileName, "cat.txt");
    EXPECT_EQ(p.msg.Attachments[0].Body, "Cat");
}

// A message, and what its decoding leaves: the text, the attachments' names
// and how many messages the user was shown ("Parsing failed").
struct DecodeCase {
    const char* what;
    std::string raw;
    StringList text;
    StringList attachments;
    std::size_t prompts = 0;
};

void ExpectDecodes(std::span<const DecodeCase> cases) {
    for (const auto& c : cases) {
        Parsed p(c.raw);
        EXPECT_EQ(p.msg.Text, c.text) << c.what;
        EXPECT_EQ(Names(p.msg), c.attachments) << c.what;
        EXPECT_EQ(p.prompt.Count("message"), c.prompts) << c.what;
        if (c.prompts) {
            EXPECT_EQ(p.prompt.shown[0].text, "Parsing failed");
        }
        EXPECT_FALSE(p.msg.Headers.empty()) << c.what;
    }
}

// A part of a multipart body holding multiparts nested deeper than the
// decoder follows: splitting it fails.
std::string PartNestedTooDeeply() {
    std::string part;
    for (int i = 0; i < 70; ++i) {
        const std::string b = "d" + std::to_string(i);
        part += "Content-Type: multipart/mixed; boundary=" + b + "\r\n\r\n--" + b + "\r\n";
    }
    return part + "\r\ndeep\r\n";
}

// Broken input: each failure ends only the entity at hand, what came before stays.
TEST(DecodePart, FailuresKeepWhatWasDecodedBefore) {
    const DecodeCase cases[] = {
        {"uuencode outside the alphabet",
         "Subject: s\r\n\r\nbefore\r\nbegin 644 a.bin\r\n#0v%T\r\nend\r\n",
         {},
         {"a.bin"},
         0},
        {"leaf fails, earlier leaves stay",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nkept\r\n"
         "--B\r\nContent-Type: text/plain\r\n\r\nbegin 644 x.bin\r\n#0v%T\r\nend\r\n"
         "--B\r\n\r\nlost\r\n--B--\r\n",
         {"kept"},
         {"x.bin"},
         0},
        {"multipart without boundary",
         "Content-Type: multipart/mixed\r\n\r\nsome text\r\n\r\nmore\r\n",
         {},
         {},
         0},
        {"part nested too deeply shows the message",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nbefore\r\n--B\r\n" +
             PartNestedTooDeeply() + "--B\r\n\r\nafter\r\n--B--\r\n",
         {"before", "after"},
         {},
         1},
        {"truncated inside a part",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nfirst\r\n--B\r\n"
         "Content-Type: text/html\r\n\r\n<p>cut",
         {"first"},
         {".html"},
         0},
    };
    ExpectDecodes(cases);
}

// POP3 TOP cuts a message after a fixed number of body lines, wherever that
// falls. A cut right after a boundary line opens no new part: the parts
// before it are decoded, nothing is shown to the user.
TEST(DecodePart, TopCutRightAfterABoundaryKeepsThePartsBefore) {
    const DecodeCase cases[] = {
        {"text part, then the cut",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nfirst\r\n--B\r\n",
         {"first"},
         {}},
        {"text and HTML parts, then the cut",
         "Subject: s\r\nContent-Type: multipart/alternative; boundary=B\r\n\r\npreamble\r\n"
         "--B\r\n\r\nfirst\r\n--B\r\nContent-Type: text/html\r\n\r\n<p>second</p>\r\n--B\r\n",
         {"first"},
         {"s.html"}},
        {"cut on the boundary of a nested multipart",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n"
         "Content-Type: multipart/alternative; boundary=C\r\n\r\n--C\r\n\r\ninner\r\n--C\r\n",
         {"inner"},
         {}},
        // A nested multipart missing its end mark is closed like a cut one.
        {"nested multipart ends on its boundary, the outer goes on",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n"
         "Content-Type: multipart/alternative; boundary=C\r\n\r\n--C\r\n\r\ninner\r\n--C\r\n"
         "--B\r\n\r\nafter\r\n--B--\r\n",
         {"inner", "after"},
         {}},
        {"cut on the first boundary: only the preamble came",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\npreamble\r\n--B\r\n",
         {},
         {}},
    };
    ExpectDecodes(cases);
}

// A cut before a uuencoded block's "end" line keeps the text before the block;
// the block so far becomes the attachment, decoded as far as it came.
TEST(DecodePart, UuencodedBlockCutBeforeItsEndLine) {
    const struct {
        const char* what;
        std::string raw;
        StringList text;
        StringList attachments;
        const char* lastBody;
    } cases[] = {
        {"cut after a data line",
         "Subject: s\r\n\r\nbefore\r\nbegin 644 a.bin\r\n#0V%T\r\n",
         {"before"},
         {"a.bin"},
         "Cat"},
        {"cut right after the begin line",
         "Subject: s\r\n\r\nbefore\r\n\r\nbegin 644 a.bin\r\n",
         {"before", ""},
         {"a.bin"},
         ""},
        {"an earlier whole block keeps its end line",
         "Subject: s\r\n\r\none\r\nbegin 644 b.bin\r\n#0V%T\r\nend\r\ntwo\r\n"
         "begin 644 a.bin\r\n#0V%T\r\n",
         {"one", "end", "two"},
         {"b.bin", "a.bin"},
         "Cat"},
        {"lines after the begin line are no uuencode",
         "Subject: s\r\n\r\nbefore\r\nbegin 644 a.exe\r\nthis is just prose\r\n",
         {"before"},
         {"a.exe"},
         ""},
        {"quoted-printable text before the block",
         "Subject: s\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "caf=E9 soft=\r\nbreak\r\nbegin 644 a.bin\r\n#0V%T\r\n",
         {"caf\xE9 softbreak"},
         {"a.bin"},
         "Cat"},
        // In a broken multipart the leaves after such a block are decoded too.
        {"leaf without its end line, then another leaf",
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nbefore\r\n"
         "begin 644 a.bin\r\n#0V%T\r\n--B\r\n\r\nafter\r\n--B--\r\n",
         {"before", "after"},
         {"a.bin"},
         "Cat"},
    };
    for (const auto& c : cases) {
        Parsed p(c.raw);
        EXPECT_EQ(p.msg.Text, c.text) << c.what;
        ASSERT_EQ(Names(p.msg), c.attachments) << c.what;
        EXPECT_EQ(p.msg.Attachments[c.attachments.size() - 1].Body, c.lastBody) << c.what;
        EXPECT_EQ(p.prompt.Count(), 0u) << c.what;
    }
}

TEST(DecodePart, OtherTypesByEncodingAndName) {
    const struct {
        const char* headers;
        StringList text;
        StringList attachments;
    } cases[] = {
        {"Content-Type: application/x-foo\r\n", {"body line"}, {}},
        {"Content-Type: application/x-foo\r\nContent-Transfer-Encoding: base64\r\n", {}, {"subj"}},
        {"Content-Type: application/x-foo; name=f.dat\r\n", {}, {"f.dat"}},
        {"Content-Type: application/x-foo\r\nContent-Transfer-Encoding: x-uuencode\r\n",
         {},
         {"subj"}},
    };
    for (const auto& c : cases) {
        Parsed p(std::string("Subject: subj\r\n") + c.headers + "\r\nbody line\r\n");
        EXPECT_EQ(p.msg.Text, c.text) << c.headers;
        EXPECT_EQ(Names(p.msg), c.attachments) << c.headers;
    }
}

TEST(DecodePart, Base64TextBodyIsDecodedIntoLines) {
    // "line one\r\nline two\r\n"
    Parsed p("Content-Transfer-Encoding: base64\r\n\r\nbGluZSBvbmUNCmxpbmUgdHdvDQo=\r\n");
    EXPECT_EQ(p.msg.Text, (StringList{"line one", "line two"}));
}

TEST(DecodePart, DeepNestingIsCutOffNotOverflowed) {
    std::string raw;
    for (int i = 0; i < 5000; ++i) raw += "Content-Type: message/rfc822\r\n\r\n";
    raw += "deep text\r\n";
    Parsed p(raw);
    EXPECT_TRUE(p.msg.Text.empty());
    EXPECT_EQ(p.msg.ContentType, "MESSAGE/RFC822");

    std::string multi;
    for (int i = 0; i < 5000; ++i)
        multi += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" +
                 std::to_string(i) + "\r\n";
    Parsed q(multi);
    EXPECT_TRUE(q.msg.Text.empty());
}

TEST(DecodePart, MultipartLinesWithBareLineBreaksAreSplitFirst) {
    // A server that ends lines with a bare LF inside a CR LF message hands us
    // lines that still hold breaks; the multipart body is split at them too.
    TTavMsg m;
    m.SetRawMail(
        StringList{"Content-Type: multipart/mixed; boundary=B", "", "--B\n\ninside\r--B--"});
    EXPECT_EQ(m.Text, StringList{"inside"});
}

TEST(DecodePart, ParsingFailedIsShownOncePerMessage) {
    std::string raw = "Content-Type: multipart/mixed; boundary=B\r\n\r\n";
    for (int i = 0; i < 50; ++i) raw += "--B\r\n\r\nx\r\n--B\r\n" + PartNestedTooDeeply();
    raw += "--B\r\n\r\nlast\r\n--B--\r\n";
    Parsed p(raw);
    EXPECT_EQ(p.prompt.Count("message"), 1u);
    EXPECT_EQ(p.msg.Text.back(), "last");
    EXPECT_EQ(p.msg.Text.size(), 51u);
}

TEST(SplitMultipart, LineAfterBoundaryIsTakenUnseen) {
    TTavMsg m;
    MimeDecoder d(m);
    std::vector<StringList> parts;
    d.SplitMultipart(
        "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nx\r\n--B\r\n--B--\r\n"
        "still here\r\n--B--\r\n",
        parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (StringList{"", "x"}));
    EXPECT_EQ(parts[1], (StringList{"--B--", "still here"}));
}

}  // namespace
}  // namespace orvel
