// orvel-check parse: shows what the message record makes of message files,
// one JSON object per line and file, so that parsing can be checked (and
// diffed) without a mailbox.
#include <iostream>
#include <optional>

#include "cli/commands.hpp"
#include "cli/json_text.hpp"
#include "common/integer.hpp"
#include "mail/tav_msg.hpp"
#include "mail/top_lines.hpp"
#include "platform/safe_file.hpp"
#include "platform/scripted_prompt.hpp"

namespace orvel::cli {

namespace {

// The usage line is printed after every argument error, and each such error exits with status 2.
constexpr const char* kUsage = "usage: orvel-check parse [--lines N] FILE...\n";

int Usage(const std::string& why) {
    std::cerr << "orvel-check parse: " << why << "\n" << kUsage;
    return 2;
}

// Builds one JSON object from what the record kept for one file. Each attachment appears as its
// file name and the byte size of its body. The counts object holds just the three link and picture
// counters, so the output shows parsing only and no analysis.
OrderedJson Describe(const std::string& file, const TTavMsg& m) {
    OrderedJson attachments = OrderedJson::array();
    for (const auto& a : m.Attachments)
        attachments.push_back({{"name", JsonText(a.FileName)}, {"size", a.Body.size()}});
    OrderedJson j;
    j["file"] = JsonText(file);
    j["from"] = JsonText(m.From);
    j["sender"] = JsonText(m.Sender);
    j["sendto"] = JsonText(m.SendTo);
    j["cc"] = JsonText(m.CC);
    j["replyto"] = JsonText(m.ReplyTo);
    j["subject"] = JsonText(m.Subject);
    j["date"] = JsonText(m.Date);
    j["message_id"] = JsonText(m.MessageId);
    j["in_reply_to"] = JsonText(m.InReplyTo);
    j["return_path"] = JsonText(m.ReturnPath);
    j["precedence"] = JsonText(m.Precedence);
    j["xmailer"] = JsonText(m.XMailer);
    j["content_type"] = JsonText(m.ContentType);
    j["content_transfer_encoding"] = JsonText(m.ContentTransferEncoding);
    j["charset"] = JsonText(m.CharSet);
    j["headers"] = JsonTextList(m.Headers);
    j["text"] = JsonTextList(m.Text);
    j["attachments"] = std::move(attachments);
    j["links"] = JsonTextList(m.HTMLlinks);
    j["unsubstrings"] = JsonTextList(m.Unsubstrings);
    j["counts"] = {{"total_links", m.NbTotalLinks},
                   {"legit_links", m.NbLegitlinks},
                   {"pictures", m.NbPictures}};
    return j;
}

}  // namespace

int RunParse(const std::vector<std::string>& args) {
    std::optional<std::size_t> lines;
    std::vector<std::string> files;
    // Options and file names may be mixed. After "--", every remaining argument is a file, even
    // one starting with '-'. A lone "-" is also a file name, since an option needs more than one
    // character.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--lines") {
            if (i + 1 >= args.size()) return Usage("--lines needs a value");
            const std::string& v = args[++i];
            // Negative counts are rejected, so "--lines -1" is a usage error rather than a huge
            // count.
            lines = ParseInteger<std::size_t>(v, {.minus = false});
            if (!lines) return Usage("bad line count '" + v + "'");
        } else if (a == "--") {
            files.insert(files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option '" + a + "'");
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return Usage("no message file given");

    // A file that cannot be read sets status 1 but does not stop the loop, so the other files are
    // still printed.
    int status = 0;
    for (const std::string& file : files) {
        std::string bytes;
        FileError error;
        if (!ReadWholeFile(file, bytes, &error)) {
            std::cerr << "orvel-check parse: cannot read " << file << ": " << error.Text() << "\n";
            status = 1;
            continue;
        }
        StringList raw = SplitLines(bytes);
        // Only with --lines is the message cut by TopOfMessage before parsing; otherwise every
        // line of the file reaches the record.
        if (lines) raw = TopOfMessage(raw, *lines);
        // A fresh prompt per file means each text the record shows is reported only under the file
        // that caused it.
        ScriptedPrompt prompt;
        TTavMsg msg(&prompt);
        msg.SetRawMail(std::move(raw));
        // Texts the record would have shown in a message box go to standard error with the file's
        // name, keeping standard output to one JSON object per file.
        for (const auto& shown : prompt.shown)
            std::cerr << "orvel-check parse: " << file << ": " << shown.text << "\n";
        std::cout << Describe(file, msg).dump() << "\n";
    }
    std::cout.flush();
    return status;
}

}  // namespace orvel::cli
