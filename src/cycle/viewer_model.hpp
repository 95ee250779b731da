// The "View Message" page without a window: which analysed message of the
// last check is shown, from which message-center entry, and everything the
// page shows of it. Each command returns the page as it must now look; the
// window only renders that and forwards the user's clicks.
//
// The viewer reads the records of the last check and never fetches. While a
// deletion runs it does nothing at all: the deletion removes records and
// entries under it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/observer_slot.hpp"
#include "common/text.hpp"
#include "config/options.hpp"
#include "cycle/marks.hpp"
#include "cycle/message_center.hpp"
#include "cycle/viewer_port.hpp"
#include "platform/prompt.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

// Colours of the verdict panel DCReason.
enum class PanelColour {
    ButtonFace,  // no message
    LightRed,    // marked for deletion (red 255, green 128, blue 128)
    MoneyGreen,  // kept
};

// A stretch of the highlighted text: `start` counts bytes from 0.
struct TextSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextSpan&) const = default;
};

// One item of the "URLs" menu popHTMLlinks.
struct LinkItem {
    std::string name;     // "HTMLlinks" + position from 0
    std::string caption;  // the link as the message wrote it
};

// The message-center entry a shown message came from.
struct CurrentEntry {
    ListView view = ListView::None;
    int row = -1;
};

// The preview pane beside the message-center lists.
struct PreviewContent {
    StringList text;      // memViewsource
    std::string caption;  // grpPreview
};

inline constexpr char kPreviewCaption[] = "Preview Pane [CTRL+P to toggle]";

// Everything the "View Message" page shows.
struct ViewerContent {
    // Header labels; the first five carry the full text as their hint too.
    std::string from, subject, to, cc, sender;
    std::string date, replyTo, inReplyTo, messageId, returnPath, contentType, encoding;
    StringList details;  // memoMsgDetails
    // The five header fields above as the message wrote them, encoded words
    // and all, for showing in their charsets; empty when it has no such
    // header (the field above is shown then).
    struct WrittenHeaders {
        std::string from, subject, to, cc, sender;
    } written;

    std::string summary;         // Label33: the topic summary, then the reason
    std::string reason;          // DCReason's hint, with its one closing ">"
    std::string percentCaption;  // DCReason's caption: Percentage + "%"
    PanelColour panel = PanelColour::ButtonFace;

    // The deletion button: pressed by the message's mark, its caption, image
    // and the panel colour by its entry's check box.
    bool deletePressed = false;
    std::string deleteCaption;  // "Delete" / "Keep"
    int deleteImage = -1;       // 0 / 1
    bool attachmentsCaptionRed = false;
    // The bounce button.
    bool bouncePressed = false;
    std::string bounceCaption;  // "Bounced" / "Safe"
    int bounceImage = -1;       // 13 / 14
    // The markers bar: the button that is down; none after the viewer was emptied.
    std::optional<ViewerButton> markerDown;

    StringList badWords;       // cmbBadWords' entries
    std::string badWordsText;  // its text
    std::vector<LinkItem> links;
    bool urlsEnabled = false;   // the "URLs" button
    std::string linkComboText;  // cmbHTMLlinks' text
    bool unsubEnabled = false;  // "Unsub."
    std::string unsubHint;      // the written unsubscribe link it opens

    // DCHdAttachments: its caption (the summary once a message is shown), the
    // picture while the message has attachments, collapsed to its header when not.
    std::string attachmentsCaption;
    bool attachmentsPicture = false;
    bool attachmentsCollapsed = true;
    StringList attachments;  // LVAttached: one row per attachment, image 2

    StringList text;                   // memo1, and RichEdit1 with the highlights
    std::string textCharset;           // the charset `text` declares; empty: none known
    std::vector<TextSpan> highlights;  // the bad words in JoinLines(text), red and underlined
    StringList raw;                    // source: RawMail, or the attachment clicked
    // Which text views show: the highlighted one instead of the plain one
    // (the "Red" button then reads "Blue"), and the raw view.
    bool highlightedShown = false;
    std::string redButtonCaption = "Red";
    bool rawShown = false;

    // Set only when the viewer was emptied by ViderViewer: the rule panel's
    // three prompt fields empty too, and the tray balloon's time-out.
    bool rulePromptsEmptied = false;
    int balloonTimeout = 0;  // 0: unchanged

    PreviewContent preview;
};

// The underscores the header labels show while no message is shown.
inline const std::string kNoMessageLine(84, '_');

// The parameters of the save dialog; the folder is the program's folder.
struct SaveDialogSetup {
    std::string title = "Brennix' Orvel saving current message";
    std::string defaultExtension = "eml";
    std::string filter = "EML files|*.eml|MSG files|*.msg";
    std::string suggestedName;  // SubjectToFileName(Subject) + ".eml"
};

// What "Unsub." and a link of the "URLs" menu hand to the desktop.
struct LinkToOpen {
    std::string url;        // the written link, ready for the browser or mail program
    std::string clipboard;  // the account's address to put on the clipboard; "" for none
};

class ViewerObserver {
  public:
    virtual ~ViewerObserver() = default;
    // What the viewer shows changed: the page, the preview or the current message.
    virtual void ViewerChanged() = 0;
};

class ViewerModel : public ViewerPort {
  public:
    // `deleting` tells whether a deletion runs now.
    ViewerModel(MessageCenter& center, const config::Options& options, Prompt& prompt,
                std::function<bool()> deleting);

    void SetObserver(ViewerObserver* observer) { observer_.Set(observer); }

    int CurrentIndex() const { return current_; }
    const CurrentEntry& Entry() const { return entry_; }
    const ViewerContent& Content() const { return content_; }

    // Makes message `index` the current one (the list's double click, the
    // check cycle); showCurrentMsg then shows it.
    void SetCurrentIndex(int index);
    // Fills the page with the current message.
    const ViewerContent& showCurrentMsg();
    // The selection of an entry in a message-center list: it becomes the
    // current entry and message, and the preview shows its text.
    const ViewerContent& lvin2SelectItem(ListView view, std::size_t row);
    // A double click on an entry of `view`: the list becomes the current
    // view; true when a message is selected, which is then shown (its raw
    // lines in the preview too) and the window turns to "View Message".
    bool lvout2DblClick(ListView view);

    // "First", "Prev.", "Next", "Last".
    const ViewerContent& tlbtnfirstClick();
    const ViewerContent& tlbtnpreviousClick();
    const ViewerContent& ButtonNextClick();
    const ViewerContent& tlbtnlastClick();

    // "Delete?": toggles the deletion mark, and the entry's check box and icon.
    const ViewerContent& tlbtndeleteClick();

    // "Red" (and "Blue Links"): the plain and the highlighted text change
    // places. "TXT": the raw view shows or hides.
    const ViewerContent& btnRedtextClick();
    const ViewerContent& btnrawtextClick();

    // A click in the attachment list.
    const ViewerContent& LVAttachedClick(std::size_t row);

    // A link of the "URLs" menu: what to open, or nothing.
    std::optional<LinkToOpen> MnHTMLLinksClick(std::size_t item) const;
    // "Unsub.": asks first; nothing to open, and nothing for the clipboard,
    // unless the user says Yes.
    std::optional<LinkToOpen> btnUnsubClick();

    // The save dialog for the shown message; nothing when none is shown.
    std::optional<SaveDialogSetup> SaveDialog1() const;
    // Writes the shown message to `path` (CR LF lines); says "Can't save this
    // message!" and returns false when it cannot.
    bool ButtonSaveClick(const std::string& path, const ByteWriter& writer = {});
    // Writes the copy for the default e-mail client as a fresh private file
    // in `folder` (MailCopyFolder(); the next start removes it); returns the
    // file to open, or nothing.
    std::optional<std::string> Openwithdefaultemailclient1Click(const std::string& folder,
                                                                const ByteWriter& writer = {});

    // Empty the viewer: ViderViewer forgets the current message as well;
    // cleanattached keeps it and the mark buttons.
    const ViewerContent& ViderViewer();
    const ViewerContent& cleanattached();

    // ViewerPort.
    void Clear() override { ViderViewer(); }
    void ToFirst() override { tlbtnfirstClick(); }
    bool ShowsMessage() const override { return current_ >= 0; }

  private:
    MessageCenter& center_;
    const config::Options& options_;
    Prompt& prompt_;
    std::function<bool()> deleting_;
    int current_ = -1;
    CurrentEntry entry_;
    ViewerContent content_;
    ObserverSlot<ViewerObserver> observer_;

    bool Deleting() const { return deleting_ && deleting_(); }
    // What both ways of emptying the page empty, and what only ViderViewer does.
    void EmptyCommon();
    void EmptyOwn();
    TTavMsg* Shown() const;
    // Moves to message `index` and shows it; nothing while a deletion runs.
    const ViewerContent& MoveTo(int index);
    // The deletion look by the entry's check box, the button by the mark;
    // the entry found becomes the current one.
    void ShowDeletionState(const TTavMsg& m);
    void Changed();
};

// The topic summary of a record: "[" + the topics it counted + "] ", or
// "[Suspicious] " / "[Clean] " when it counted none.
std::string TopicSummary(const TTavMsg& m);
// The reason string as shown: "OK" when empty, with one closing ">". The
// record keeps it so.
const std::string& ClosedReason(TTavMsg& m);
// Where the bad words stand in `text`: every occurrence, without regard to
// A-Z case, each search starting one byte after the previous find.
std::vector<TextSpan> BadWordSpans(std::string_view text, const SortedStringList& badWords);

}  // namespace orvel
