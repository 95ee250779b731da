/*
 * Holds the message viewer's state over the message center: an index into the center's messages,
 * the matching list entry, and one ViewerContent that each handler fills and returns. Selecting a
 * row sets the index and the preview. showCurrentMsg copies a message's headers, text, links,
 * attachments and deletion marks into the content, and the navigation buttons move the index and
 * show again. Selection, navigation, the delete toggle and the attachment view return the content
 * unchanged while the deleting callback reports a run. Each change notifies the observers, and
 * EmptyCommon and EmptyOwn reset the content.
 */
#include "cycle/viewer_model.hpp"

#include "common/integer.hpp"
#include "cycle/quarantine.hpp"
#include "mail/display_charset.hpp"
#include "mail/html_to_text.hpp"
#include "mail/links.hpp"
#include "platform/mail_copies.hpp"

namespace orvel {

namespace {

constexpr char kCannotSave[] = "Can't save this message!";
constexpr char kUnsubscribeQuestion[] = "Unsubscribe with following link?\r";

// The message's readable text: its plain text, or the text of its HTML.
const StringList& BodyText(const TTavMsg& m) { return m.Text.empty() ? m.HTMLtoTEXT : m.Text; }

// The entry of the message with this caption: the last match in "Unauthorized
// Mail (Spam)", then the last in "Filtered Mail".
CurrentEntry FindEntry(MessageCenter& center, const std::string& caption) {
    for (ListView v : {ListView::Out, ListView::In}) {
        const ListModel& view = *center.View(v);
        // Counting down with i-- > 0 visits Count()-1 down to 0 and does nothing on an empty list.
        for (std::size_t i = view.Count(); i-- > 0;)
            if (view[i].caption == caption) return {v, static_cast<int>(i)};
    }
    return {};
}

void ShowDeletionLook(ViewerContent& c, bool deletion) {
    c.deleteCaption = deletion ? "Delete" : "Keep";
    c.deleteImage = deletion ? 0 : 1;
    c.panel = deletion ? PanelColour::LightRed : PanelColour::MoneyGreen;
    c.attachmentsCaptionRed = deletion;
}

}  // namespace

std::string TopicSummary(const TTavMsg& m) {
    std::string s = "[";
    // A tag is added only when a score is strictly over its limit: 8 for most topics, 5 for junk,
    // personal lists and known spammers. A score of exactly 8 adds nothing.
    if (m.CpteSex > 8) s += "ADULT/";
    if (m.CpteHealth > 8) s += "HEALTH/";
    if (m.CpteBargains > 8) s += "COMMERCIAL/";
    if (m.CpteNet > 8) s += "IT STUFF/";
    if (m.cptejunk > 5) s += "JUNK/";
    if (m.CpteFinance > 8) s += "MONEY/";
    if (m.CptePerso > 5) s += "MY PERSONAL LISTS/";
    if (m.CpteSpammers > 5) s += "KNOWN SPAMMER/";
    if (m.Cptegeneral > 8) s += "Overall Spam Rate " + std::to_string(m.Cptegeneral);
    if (m.VirusAlert) s += "Virus Alert";
    // With no tag at all, the reason chooses between Suspicious and Clean; both already end in "]
    // ", so the next line leaves them alone. Example: only a sex score of 9 gives "[ADULT/", which
    // the next line closes as "[ADULT/] ".
    if (s == "[") s = ContainsNoCase(m.Reason, "suspicious") ? "[Suspicious] " : "[Clean] ";
    if (s.find(']') == std::string::npos) s += "] ";
    return s;
}

const std::string& ClosedReason(TTavMsg& m) {
    // An empty reason reads "OK>": closing it first would give ">" and the
    // "OK" would never show.
    if (m.Reason.empty()) m.Reason = "OK";
    // The '>' is added only once, so showing the same message again doesn't pile them up.
    if (m.Reason.back() != '>') m.Reason += '>';
    return m.Reason;
}

std::vector<TextSpan> BadWordSpans(std::string_view text, const SortedStringList& badWords) {
    std::vector<TextSpan> spans;
    // Each non-empty word adds one span per match, ignoring case. The next search starts at at+1,
    // so overlapping matches count: "aa" in "aaa" gives spans at 0 and 1. Spans of different words
    // may overlap.
    for (const std::string& word : badWords) {
        if (word.empty()) continue;
        for (std::size_t at = FindNoCase(text, word); at != std::string::npos;
             at = FindNoCase(text, word, at + 1))
            spans.push_back({at, word.size()});
    }
    return spans;
}

namespace {

// What the preview pane shows of a message selected in a list: its readable
// text (the plain text, else the text of its HTML) under its subject.
PreviewContent PreviewOf(const TTavMsg& m) { return {BodyText(m), m.Subject}; }

}  // namespace

ViewerModel::ViewerModel(MessageCenter& center, const config::Options& options, Prompt& prompt,
                         std::function<bool()> deleting)
    : center_(center), options_(options), prompt_(prompt), deleting_(std::move(deleting)) {
    // Both resets run, so the first page shows the no-message state rather than default-built
    // fields.
    EmptyCommon();
    EmptyOwn();
}

void ViewerModel::Changed() {
    observer_.Notify([](ViewerObserver& o) { o.ViewerChanged(); });
}

TTavMsg* ViewerModel::Shown() const {
    // Any index outside the center's messages, -1 included, means nothing is shown.
    if (current_ < 0 || static_cast<std::size_t>(current_) >= center_.Count()) return nullptr;
    return center_.Entry(static_cast<std::size_t>(current_)).message;
}

void ViewerModel::SetCurrentIndex(int index) {
    // An out-of-range index becomes -1 rather than being clamped.
    current_ = index >= 0 && static_cast<std::size_t>(index) < center_.Count() ? index : -1;
}

void ViewerModel::ShowDeletionState(const TTavMsg& m) {
    // List captions hold the message index as text, so the entry is found by that number. The list
    // entry's check mark sets the panel look, while the pressed state follows the message's own
    // flag.
    entry_ = FindEntry(center_, std::to_string(current_));
    bool checked = false;
    if (entry_.view != ListView::None)
        checked = (*center_.View(entry_.view))[static_cast<std::size_t>(entry_.row)].checked;
    ShowDeletionLook(content_, checked);
    content_.deletePressed = m.CheckforDeletion;
}

const ViewerContent& ViewerModel::showCurrentMsg() {
    if (Deleting()) return content_;
    TTavMsg* found = center_.MutterGetItem(current_);
    if (!found) return content_;
    TTavMsg& m = *found;
    ViewerContent& c = content_;

    c.badWords = m.BadWords.Lines();
    c.badWordsText = std::to_string(c.badWords.size()) + " listed expression(s)";

    // Only what the message wrote is offered: the normalised form the
    // analysis keeps may point somewhere the message never did.
    c.links.clear();
    // Each link gets a name from its position (HTMLlinks0, HTMLlinks1, ...), with the written URL
    // as its caption.
    for (const std::string& link : WrittenHtmlLinks(m))
        c.links.push_back({"HTMLlinks" + std::to_string(c.links.size()), link});
    c.urlsEnabled = !c.links.empty();
    const StringList unsubscribe = WrittenUnsubscribeLinks(m);
    // The unsubscribe button needs both a non-empty analysis link list and a written unsubscribe
    // link. Its hint is the first such link, which btnUnsubClick later opens.
    c.unsubEnabled = !m.HTMLlinks.Empty() && !unsubscribe.empty();
    c.unsubHint = c.unsubEnabled ? unsubscribe.front() : std::string();

    c.markerDown = MarkerButton(m.CheckforDeletion, m.Checkforbounce);
    // ClosedReason changes the message's reason in place, so the reason copied further down
    // already ends in '>'.
    c.summary = TopicSummary(m) + ClosedReason(m);
    ShowDeletionState(m);
    c.bouncePressed = m.Checkforbounce;
    c.bounceCaption = BounceCaption(m.Checkforbounce);
    c.bounceImage = BounceImage(m.Checkforbounce);

    c.from = m.From;
    c.subject = m.Subject;
    c.to = m.SendTo;
    c.cc = m.CC;
    c.sender = m.Sender;
    c.date = m.Date;
    c.replyTo = m.ReplyTo;
    c.inReplyTo = m.InReplyTo;
    c.messageId = m.MessageId;
    c.returnPath = m.ReturnPath;
    c.contentType = m.ContentType;
    c.encoding = m.ContentTransferEncoding;

    // Subject and From always head the details; Date and CC follow only when present, then one
    // line per attachment, numbered from 1.
    c.details = {"SUBJECT: " + m.Subject, "FROM: " + m.From};
    if (!m.Date.empty()) c.details.push_back("DATE: " + m.Date);
    if (!m.CC.empty()) c.details.push_back("CC: " + m.CC);
    for (std::size_t i = 0; i < m.Attachments.Count(); ++i)
        c.details.push_back("ATTACHED " + std::to_string(i + 1) + ": " + m.Attachments[i].FileName);

    c.written = {RawHeaderField(m.Headers, "From"), RawHeaderField(m.Headers, "Subject"),
                 RawHeaderField(m.Headers, "To"), RawHeaderField(m.Headers, "Cc"),
                 RawHeaderField(m.Headers, "Sender")};

    c.text = BodyText(m);
    // The charset is looked up for the part the text came from: plain when the message had plain
    // text, html when BodyText fell back to the converted HTML.
    c.textCharset = TextCharset(m.RawMail, m.Text.empty() ? "html" : "plain");
    c.raw = m.RawMail;
    c.reason = m.Reason;
    c.percentCaption = std::to_string(m.Percentage) + "%";

    c.attachments.clear();
    for (const TAttachedFile& file : m.Attachments) c.attachments.push_back(file.FileName);
    c.attachmentsPicture = !m.Attachments.Empty();
    c.attachmentsCollapsed = m.Attachments.Empty();
    // The panel first reads "SENT TO: ... -- ATTACHMENTS: n", then the summary
    // replaces it: only the summary is ever seen.
    c.attachmentsCaption = c.summary;
    // Span offsets count into the body as JoinLines joins it, so the view must join the lines the
    // same way for the marks to land.
    c.highlights = BadWordSpans(JoinLines(c.text), m.BadWords);
    c.rulePromptsEmptied = false;
    c.balloonTimeout = 0;
    Changed();
    return c;
}

const ViewerContent& ViewerModel::lvin2SelectItem(ListView view, std::size_t row) {
    if (center_.Empty() || Deleting()) return content_;
    const ListModel* list = center_.View(view);
    if (!list || row >= list->Count()) return content_;
    // The row's caption is the message index; text that isn't a number, or is negative, leaves the
    // selection as it was.
    const std::optional<int> index = ParseInteger<int>((*list)[row].caption, {.minus = false});
    if (!index) return content_;
    const TTavMsg* m = center_.MutterGetItem(*index);
    if (!m) return content_;
    current_ = *index;
    // The entry is taken straight from the clicked row, not found by a caption search as
    // showCurrentMsg does.
    entry_ = {view, static_cast<int>(row)};
    content_.preview = PreviewOf(*m);
    Changed();
    return content_;
}

bool ViewerModel::lvout2DblClick(ListView view) {
    // The view is remembered even when nothing is shown.
    center_.currentView = view;
    if (current_ < 0 || Deleting()) return false;
    showCurrentMsg();
    // After the full show, the preview pane switches to the raw mail lines.
    content_.preview.text = content_.raw;
    Changed();
    return true;
}

const ViewerContent& ViewerModel::MoveTo(int index) {
    if (Deleting()) return content_;
    // Bounds are checked by the navigation callers before this call, not here.
    current_ = index;
    return showCurrentMsg();
}

const ViewerContent& ViewerModel::tlbtnfirstClick() {
    if (center_.Empty()) return content_;
    return MoveTo(0);
}

const ViewerContent& ViewerModel::tlbtnpreviousClick() {
    // Nothing comes before index 0, and nothing before -1 when no message is shown.
    if (current_ <= 0) return content_;
    return MoveTo(current_ - 1);
}

const ViewerContent& ViewerModel::ButtonNextClick() {
    // Example: with 5 messages, index 4 is the last, so Next does nothing there; with nothing
    // shown (-1), Next goes to 0.
    if (current_ >= static_cast<int>(center_.Count()) - 1) return content_;
    return MoveTo(current_ + 1);
}

const ViewerContent& ViewerModel::tlbtnlastClick() {
    if (center_.Empty()) return content_;
    return MoveTo(static_cast<int>(center_.Count()) - 1);
}

const ViewerContent& ViewerModel::tlbtndeleteClick() {
    TTavMsg* m = Shown();
    if (!m || Deleting()) return content_;
    // The message's flag flips. The first list entry found with its caption, Filtered Mail before
    // Spam, then gets the same check and the marker image the analysis picks for the new state.
    m->CheckforDeletion = !m->CheckforDeletion;
    content_.deletePressed = m->CheckforDeletion;
    ShowDeletionLook(content_, m->CheckforDeletion);
    content_.markerDown = MarkerButton(m->CheckforDeletion, m->Checkforbounce);
    // The entry in "Filtered Mail" first, then the one in "Unauthorized Mail (Spam)".
    const std::string caption = std::to_string(current_);
    for (ListModel* view : {&center_.lvin, &center_.lvout}) {
        const int at = view->FindCaption(caption);
        if (at < 0) continue;
        view->SetChecked(static_cast<std::size_t>(at), m->CheckforDeletion);
        view->SetImage(static_cast<std::size_t>(at), center_.analysis().MarkerIndex(*m));
        break;
    }
    Changed();
    return content_;
}

const ViewerContent& ViewerModel::btnRedtextClick() {
    // Once highlighting is on, the button offers "Blue"; while it is off, it offers "Red".
    content_.highlightedShown = !content_.highlightedShown;
    content_.redButtonCaption = content_.highlightedShown ? "Blue" : "Red";
    Changed();
    return content_;
}

const ViewerContent& ViewerModel::btnrawtextClick() {
    content_.rawShown = !content_.rawShown;
    Changed();
    return content_;
}

const ViewerContent& ViewerModel::LVAttachedClick(std::size_t row) {
    if (Deleting()) return content_;
    const TTavMsg* m = center_.MutterGetItem(current_);
    if (!m || row >= m->Attachments.Count()) return content_;
    const TAttachedFile& file = m->Attachments[row];
    try {
        // The attachment's body replaces the raw pane. For a name containing ".HTM" in any case,
        // the text pane gets the converted text, or the raw lines when conversion yields nothing,
        // and the body's charset and highlights are dropped.
        content_.raw = SplitLines(file.Body);
        if (UpperCase(file.FileName).find(".HTM") != std::string::npos) {
            const std::string converted = ConvertHtmlToText(JoinLines(content_.raw));
            content_.text = converted.empty() ? content_.raw : SplitLines(converted);
            content_.textCharset.clear();
            content_.highlights.clear();
        }
    } catch (const std::exception&) {
        prompt_.Message("Brennix' Orvel must be installed on your hard drive!");
    }
    Changed();
    return content_;
}

std::optional<LinkToOpen> ViewerModel::MnHTMLLinksClick(std::size_t item) const {
    if (item >= content_.links.size()) return std::nullopt;
    // The caption is the link as written; it opens only when UrlToOpen accepts it.
    const std::optional<std::string> url = UrlToOpen(content_.links[item].caption);
    if (!url) return std::nullopt;
    return LinkToOpen{*url, {}};
}

std::optional<LinkToOpen> ViewerModel::btnUnsubClick() {
    const TTavMsg* m = Shown();
    if (!m || !content_.unsubEnabled) return std::nullopt;
    const std::optional<std::string> url = UrlToOpen(content_.unsubHint);
    if (!url) return std::nullopt;
    // An unsubscribe link tells the sender the address is read: only on the
    // user's word, and the address goes to the clipboard only then.
    if (!prompt_.AskYesNo(kUnsubscribeQuestion + content_.unsubHint)) return std::nullopt;
    // Without the auto-copy option, the clipboard text is empty.
    return LinkToOpen{*url, options_.bouncing.auto_copy_to_clipboard ? m->AccountAddress : ""};
}

std::optional<SaveDialogSetup> ViewerModel::SaveDialog1() const {
    const TTavMsg* m = Shown();
    if (!m) return std::nullopt;
    SaveDialogSetup setup;
    // The suggested name is the subject made into a file name, plus ".eml"; the other setup fields
    // keep their defaults.
    setup.suggestedName = SubjectToFileName(m->Subject) + ".eml";
    return setup;
}

bool ViewerModel::ButtonSaveClick(const std::string& path, const ByteWriter& writer) {
    const TTavMsg* m = Shown();
    if (!m) return false;
    // The raw lines are joined and written atomically through the given writer; a failure is
    // reported to the user.
    if (WriteFileAtomically(path, JoinLines(m->RawMail), writer)) return true;
    prompt_.Message(kCannotSave);
    return false;
}

std::optional<std::string> ViewerModel::Openwithdefaultemailclient1Click(const std::string& folder,
                                                                         const ByteWriter& writer) {
    const TTavMsg* m = Shown();
    if (!m) return std::nullopt;
    // The copy's result is passed on as is; nullopt also means the user has been told.
    std::optional<std::string> copy = WriteMailCopy(folder, JoinLines(m->RawMail), writer);
    if (!copy) prompt_.Message(kCannotSave);
    return copy;
}

void ViewerModel::EmptyCommon() {
    ViewerContent& c = content_;
    // The four main labels show the no-message line rather than going blank.
    c.from = c.subject = c.cc = c.to = kNoMessageLine;
    c.written = {};
    c.textCharset.clear();
    c.percentCaption.clear();
    c.reason.clear();
    c.panel = PanelColour::ButtonFace;
    c.links.clear();
    c.urlsEnabled = false;
    c.attachments.clear();
    c.attachmentsCaption.clear();
    c.text.clear();
    c.highlights.clear();
    c.raw.clear();
    c.unsubEnabled = false;
    c.unsubHint.clear();
    c.badWords.clear();
    // The preview is emptied back to its default caption.
    c.preview = {{}, kPreviewCaption};
    c.rulePromptsEmptied = false;
    c.balloonTimeout = 0;
}

void ViewerModel::EmptyOwn() {
    ViewerContent& c = content_;
    // Nothing of the message that went may stay on the page: the labels and
    // the summary that the emptying never named are emptied too.
    c.sender = c.date = c.replyTo = c.inReplyTo = c.messageId = c.returnPath = c.contentType =
        c.encoding = std::string();
    c.details.clear();
    c.summary.clear();
    c.deletePressed = c.bouncePressed = false;
    c.markerDown.reset();
    c.badWordsText = "(-)";
    c.attachmentsPicture = false;
    c.attachmentsCollapsed = true;
}

const ViewerContent& ViewerModel::ViderViewer() {
    current_ = -1;
    entry_ = {};
    EmptyCommon();
    EmptyOwn();
    // Only the full emptying flags the rule prompts and sets a balloon timeout of 10;
    // showCurrentMsg sets these back to false and 0.
    content_.rulePromptsEmptied = true;
    content_.balloonTimeout = 10;
    Changed();
    return content_;
}

const ViewerContent& ViewerModel::cleanattached() {
    EmptyCommon();
    // Unlike ViderViewer, this keeps the index, the entry and the fields EmptyOwn resets, apart
    // from the summary and the words' caption, and puts placeholder texts in the link box and the
    // word list.
    content_.summary.clear();
    content_.linkComboText = "No URL/Web Link";
    content_.badWordsText = "No expression";
    Changed();
    return content_;
}

}  // namespace orvel
