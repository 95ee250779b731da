// TTavMsg: the record of one mail message, and TTavMsgList, the owning list
// of records for one mailbox (or the bounce queue).
//
// The POP3 client fills a record with SetRawMail; the record parses its own
// header fields and hands the body to the MIME decoder. The analysis writes
// its counters and reason string into the same record; the message center
// and the viewer read them. Text is bytes, as received.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/sorted_list.hpp"
#include "common/text.hpp"
#include "mail/attached_file.hpp"
#include "mail/links.hpp"

namespace orvel {

class Prompt;

class TTavMsg {
  public:
    // `prompt` shows the decoder's "Parsing failed" message; null shows nothing.
    explicit TTavMsg(Prompt* prompt = nullptr) : prompt_(prompt) {}

    int32_t MsgNumber = 0;
    bool Known = false;
    std::string UserName;
    std::string AccountAddress;
    std::string From;
    std::string Sender;
    std::string MessageId;
    std::string InReplyTo;
    std::string ReturnPath;
    std::string ReplyTo;
    std::string SendTo;
    std::string Reason;
    std::string Precedence;
    std::string CC;
    std::string BCC;
    std::string Date;
    std::string Subject;
    // Unsubscribe links and header values; normalised links are beside
    // the text the message wrote (see mail/links.hpp).
    SortedStringList Unsubstrings;
    WrittenLinks UnsubstringsWritten;
    StringList SLForbiddenInternetCodes;
    std::string Bouncecategory;
    StringList Text;
    StringList HTMLtoTEXT;
    TAttachedFiles Attachments;
    std::string ContentType;
    std::string ContentTransferEncoding;
    StringList Headers;
    std::string CharSet;
    // Normalised links, for the analysis; what the message wrote is beside.
    SortedStringList HTMLlinks;
    WrittenLinks HTMLlinksWritten;
    SortedStringList BadWords;
    StringList Bouncelines;
    int32_t Size = 0;
    int16_t Percentage = 0;
    int16_t NbPictures = 0;
    int16_t NbLegitlinks = 0;
    int16_t NbTotalLinks = 0;
    int16_t CpteSex = 0;
    int16_t CpteHealth = 0;
    int16_t CpteBargains = 0;
    int16_t CpteNet = 0;
    int16_t CptePerso = 0;
    int16_t cptejunk = 0;
    int16_t CpteSpammers = 0;
    int16_t CpteFinance = 0;
    int16_t Cptegeneral = 0;
    bool CheckforDeletion = false;
    bool Checkforbounce = false;
    bool VirusAlert = false;
    bool WhichListView = false;
    std::string UIDL;
    StringList RawMail;
    std::string XMailer;

    // Copies the lines into RawMail, then parses them (ParseRawMail).
    void SetRawMail(const StringList& lines);
    void SetRawMail(StringList&& lines);
    void ParseRawMail();
    void ParseHeaders();

    Prompt* GetPrompt() const { return prompt_; }

  private:
    Prompt* prompt_;
};

// Size in kilobytes, rounded half to even; 0 becomes 1.
int32_t SizeInKB(int64_t bytes);
// One plus the number of commas; an empty text gives 1.
int32_t CountRecipients(const std::string& text);

// Owns its records. A record marked Known is never added.
class TTavMsgList {
  public:
    std::string AccountAddress;

    TTavMsg* GetItem(std::size_t index) const { return items_[index].get(); }
    std::size_t Count() const { return items_.size(); }
    // Appends the record unless it is Known (then it is dropped).
    void Add(std::unique_ptr<TTavMsg> message);
    void Delete(std::size_t index);
    // Frees and removes the record; returns its former position, or -1.
    int Remove(const TTavMsg* message);
    void Clear();

  private:
    std::vector<std::unique_ptr<TTavMsg>> items_;
};

}  // namespace orvel
