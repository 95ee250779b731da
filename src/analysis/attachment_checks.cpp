#include "analysis/attachment_checks.hpp"

#include "common/text.hpp"
#include "mail/html_to_text.hpp"
#include "mail/links.hpp"
#include "mail/score16.hpp"

namespace orvel {

namespace {

// Upper-cased so the tests ignore case; with no attachment the name is empty and every test below
// fails.
std::string FirstAttachmentName(const TTavMsg& m) {
    return m.Attachments.Empty() ? std::string() : UpperCase(m.Attachments[0].FileName);
}

}  // namespace

bool HasDangerousAttachment(const TTavMsg& m) {
    const std::string name = FirstAttachmentName(m);
    // The extension may stand anywhere in the name, so "A.EXE.TXT" counts.
    for (const char* ext : {".VBS", ".EXE", ".PIF", ".BAT", ".COM"})
        if (name.find(ext) != std::string::npos) return true;
    return false;
}

void InspectFirstAttachment(TTavMsg& m, std::optional<std::string>* converted) {
    if (m.Attachments.Empty()) return;
    const std::string name = FirstAttachmentName(m);
    const std::string& content = m.Attachments[0].Body;

    // One name can pass both tests; the HTML one then runs second and its text replaces this one
    // in HTMLtoTEXT.
    if (name.find("MESSAGE.TXT") != std::string::npos) {
        m.HTMLtoTEXT = SplitLines(content);
        CollectLinks(m, JoinLines(m.HTMLtoTEXT));
    }
    if (name.find(".HTM") != std::string::npos) {
        const std::string html = JoinLines(SplitLines(content));
        // An inline frame fed from a part of the message itself is how the
        // worms of the day started without a click.
        if (html.find("iframe src=cid:") != std::string::npos) {
            m.VirusAlert = true;
            m.Reason += "-Virus Al.";
            Add16(m.Percentage, 99);
        }
        CollectLinks(m, JoinLines(m.Text));
        if (!converted) {
            m.HTMLtoTEXT = SplitLines(ConvertHtmlToText(html));
        } else {
            // Only the first call with a given holder converts; later calls reuse its text.
            if (!*converted) *converted = ConvertHtmlToText(html);
            m.HTMLtoTEXT = SplitLines(**converted);
        }
    }
}

void ScanHtmlAttachmentLinks(TTavMsg& m) {
    if (FirstAttachmentName(m).find(".HTM") == std::string::npos) return;
    CollectLinks(m, m.Attachments[0].Body + " ");
}

}  // namespace orvel
