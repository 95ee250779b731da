#include "mail/tav_msg.hpp"

#include <cmath>
#include <exception>

#include "mail/headers.hpp"
#include "mail/links.hpp"
#include "mail/mime.hpp"

namespace orvel {

void TTavMsg::SetRawMail(const StringList& lines) {
    RawMail = lines;
    ParseRawMail();
}

void TTavMsg::SetRawMail(StringList&& lines) {
    RawMail = std::move(lines);
    ParseRawMail();
}

void TTavMsg::ParseRawMail() {
    if (RawMail.empty()) return;
    Headers.clear();
    for (const std::string& line : RawMail) {
        if (line.empty()) break;  // a line of blanks does not end the headers
        Headers.push_back(line);
    }
    ParseHeaders();
    // Whatever the decoder filled in before a failure stays; the header
    // fields are already safe.
    MimeDecoder decoder(*this);
    try {
        decoder.DecodePart(RawMail);
    } catch (const std::exception&) {
    }
    try {
        decoder.Finish();
    } catch (const std::exception&) {
    }
}

void TTavMsg::ParseHeaders() {
    if (Headers.empty()) return;
    // A leading mailbox separator ("From addr date") gives the sender when
    // the message has no FROM: header.
    From = Headers.front().size() > 5 ? Headers.front().substr(5, 72) : std::string();

    // Some twenty names are looked up in the same lines.
    const HeaderIndex index(Headers);
    auto value = [&index](std::string_view name) -> std::optional<std::string> {
        if (auto line = index.Find(name)) return HeaderValue(name, *line);
        return std::nullopt;
    };
    if (auto v = value("FROM:")) From = DecodeEncodedWords(*v);
    if (auto v = value("SENDER:")) Sender = NormalizeAddressList(*v);
    if (auto v = value("MESSAGE-ID:")) MessageId = *v;
    if (auto v = value("IN-REPLY-TO:")) InReplyTo = *v;
    if (auto v = value("RETURN-PATH:")) ReturnPath = *v;
    if (auto v = value("REPLY-TO:")) ReplyTo = NormalizeAddressList(*v);
    if (auto v = value("TO:")) SendTo = NormalizeAddressList(*v);
    if (auto v = value("CC:")) CC = NormalizeAddressList(*v);
    if (auto v = value("DATE:")) Date = *v;
    if (auto v = value("X-MAILER:")) XMailer = *v;
    if (auto v = value("X-MAILMAN-")) XMailer += *v;
    if (auto v = value("SUBJECT:")) Subject = DecodeEncodedWords(*v);
    if (auto v = value("X-List-Unsubscribe:")) AddWrittenUnsubscribe(*this, *v);
    if (auto v = value("X-Info-1")) AddWrittenUnsubscribe(*this, *v);
    if (auto v = value("X-Info-2")) AddWrittenUnsubscribe(*this, *v);
    if (auto v = value("Precedence:")) Precedence = *v;
    auto ct = value("CONTENT-TYPE:");
    ContentType = ct ? UpperCase(*ct) : "TEXT/PLAIN";
    if (auto v = value("CHARSET=")) CharSet = *v;
    auto cte = value("CONTENT-TRANSFER-ENCODING:");
    ContentTransferEncoding = cte ? UpperCase(*cte) : "7BIT";
}

int32_t SizeInKB(int64_t bytes) {
    // Ties go to the even number, as the message center has always shown them.
    const auto kb = static_cast<int32_t>(std::nearbyint(static_cast<double>(bytes) / 1024.0));
    return kb == 0 ? 1 : kb;
}

int32_t CountRecipients(const std::string& text) {
    return 1 + static_cast<int32_t>(CountChar(text, ','));
}

void TTavMsgList::Add(std::unique_ptr<TTavMsg> message) {
    if (!message || message->Known) return;
    items_.push_back(std::move(message));
}

void TTavMsgList::Delete(std::size_t index) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

int TTavMsgList::Remove(const TTavMsg* message) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == message) {
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TTavMsgList::Clear() {
    // Last to first, as the records were handed out in insertion order.
    while (!items_.empty()) items_.pop_back();
}

}  // namespace orvel
