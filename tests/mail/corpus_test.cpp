// Every real message of the corpus, whole and cut as POP3 TOP cuts it, must
// parse without a crash or a hang; broken input of our own making as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "mail/html_to_text.hpp"
#include "mail/mime.hpp"
#include "mail/tav_msg.hpp"
#include "mail/top_lines.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

void ParseAndRead(const StringList& lines) {
    ScriptedPrompt prompt;
    TTavMsg m(&prompt);
    m.SetRawMail(lines);
    // What the analysis does next with the first attachment.
    if (!m.Attachments.Empty() && ContainsNoCase(m.Attachments[0].FileName, ".htm"))
        (void)ConvertHtmlToText(m.Attachments[0].Body);
    EXPECT_EQ(m.RawMail.size(), lines.size());
}

// Calls visit(path, lines) for every message of the corpus in `dir`.
template <typename Visit>
void ForEachCorpusMessage(const std::string& dir, Visit visit) {
    for (const char* kind : {"ham", "spam"})
        for (const auto& entry : fs::directory_iterator(dir + "/" + kind))
            visit(entry.path().string(), SplitLines(test::ReadFile(entry.path().string())));
}

TEST(Corpus, EveryMessageWholeAndCutAsTopCutsIt) {
    const std::string dir = test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no mail corpus";
    std::size_t messages = 0, withText = 0;
    ForEachCorpusMessage(dir, [&](const std::string& path, const StringList& lines) {
        SCOPED_TRACE(path);
        ParseAndRead(lines);
        for (std::size_t top : {0u, 4u, 32u, 128u}) ParseAndRead(TopOfMessage(lines, top));
        // Every 25th message is also cut after each of its lines.
        if (messages % 25 == 0)
            for (std::size_t n = 1; n < lines.size() && n < 400; ++n)
                ParseAndRead(StringList(lines.begin(), lines.begin() + static_cast<long>(n)));
        TTavMsg whole;
        whole.SetRawMail(lines);
        withText += !whole.Text.empty() || !whole.Attachments.Empty();
        ++messages;
    });
    EXPECT_GT(messages, 1000u);
    // Nearly every real message has a body the decoder can reach.
    EXPECT_GT(withText, messages * 9 / 10);
}

struct Decoded {
    StringList text;
    StringList attachmentNames;
    StringList attachmentBodies;
    std::size_t shown = 0;
    bool operator==(const Decoded&) const = default;
};

Decoded Decode(const StringList& lines) {
    ScriptedPrompt prompt;
    TTavMsg m(&prompt);
    m.SetRawMail(lines);
    Decoded d{m.Text, {}, {}, prompt.Count()};
    for (const auto& a : m.Attachments) {
        d.attachmentNames.push_back(a.FileName);
        d.attachmentBodies.push_back(a.Body);
    }
    return d;
}

// Some real multipart messages, cut at 4, 32 or 128 body lines, end exactly
// on a boundary line. Such a cut must decode like the cut one line earlier:
// the parts before the boundary, and nothing for the part that never came.
TEST(Corpus, TopCutOnABoundaryLineKeepsThePartsBefore) {
    const std::string dir = test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no mail corpus";
    std::size_t onBoundary = 0, withBody = 0;
    ForEachCorpusMessage(dir, [&](const std::string& path, const StringList& lines) {
        std::set<std::string> boundaries;
        for (const std::string& line : lines)
            if (std::string b = BoundaryFromContentType(line); b.size() > 2)
                boundaries.insert(std::move(b));
        for (std::size_t top : {4u, 32u, 128u}) {
            const StringList cut = TopOfMessage(lines, top);
            if (cut.size() == lines.size() || !boundaries.contains(cut.back())) continue;
            SCOPED_TRACE(path + " cut at " + std::to_string(top));
            const Decoded got = Decode(cut);
            EXPECT_EQ(got, Decode(StringList(cut.begin(), cut.end() - 1)));
            ++onBoundary;
            withBody += !got.text.empty() || !got.attachmentNames.empty();
        }
    });
    // The corpus holds such cuts, and in several the parts before the
    // boundary carry the body that a cut used to throw away.
    EXPECT_GE(onBoundary, 10u);
    EXPECT_GE(withBody, 4u);
}

TEST(HostileInput, HugeLinesGarbageAndBrokenStructure) {
    const std::string big(10 * 1024 * 1024, 'A');
    std::string garbage;
    for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 2654435761u) >> 24);
    std::string manyWords;
    for (int i = 0; i < 200000; ++i) manyWords += "=?x?Q?a?=";
    std::string manyAddresses;
    for (int i = 0; i < 200000; ++i) manyAddresses += "a@b.c (x), ";
    std::string manyComments = "To: a@b.c ";
    for (int i = 0; i < 300000; ++i) manyComments += "(x)";
    std::string unclosedTags = "<p>";
    for (int i = 0; i < 300000; ++i) unclosedTags += "<a";
    std::string manyLinks;
    for (int i = 0; i < 200000; ++i) manyLinks += "www.x.com mailto:a ";
    // Distinct links, one per line of an HTML part: each line is scanned on its own.
    StringList distinctLinks = {"Content-Type: text/html", ""};
    for (int i = 0; i < 200000; ++i) {
        std::string link = "<a href=\"http://www.";
        for (int v = i, k = 0; k < 5; ++k, v /= 26) link += static_cast<char>('a' + v % 26);
        distinctLinks.push_back(link + ".com\">");
    }
    // Many small uuencoded blocks in one text.
    StringList manyBlocks = {"Subject: x", ""};
    for (int i = 0; i < 200000; ++i) {
        manyBlocks.push_back("begin 644 a.bin");
        manyBlocks.push_back("end");
    }
    const StringList cases[] = {
        manyBlocks,
        {"Subject: " + big},
        {"Subject: x", "", big},
        {"Content-Type: text/html", "", "<p>" + big},
        {"Content-Type: text/html", "", manyLinks},
        {"Content-Transfer-Encoding: base64", "", big},
        {"Content-Transfer-Encoding: quoted-printable", "", big},
        {"Subject: x", "", "begin 644 f", "M" + big, "end"},
        {"Content-Type: multipart/mixed; boundary=" + big, "", "--" + big},
        {"Subject: " + manyWords, "To: " + manyAddresses},
        {manyComments},
        {"Content-Type: text/html; name=page.html", "", unclosedTags},
        distinctLinks,
        SplitLines(garbage),
        {garbage},
    };
    for (const auto& lines : cases) {
        ScriptedPrompt prompt;
        TTavMsg m(&prompt);
        m.SetRawMail(lines);
        EXPECT_FALSE(m.Headers.empty());
        for (const auto& a : m.Attachments) (void)ConvertHtmlToText(a.Body);
    }
}

}  // namespace
}  // namespace orvel
