// The viewer without a window: what the page shows of a message, moving
// between messages, the deletion toggle and the space bar on the entries,
// attachments, links, saving, and emptying the page.
#include "cycle/viewer_model.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "cycle/entry_marks.hpp"
#include "cycle/quarantine.hpp"
#include "fakes.hpp"
#include "list_recorder.hpp"
#include "mail/html_to_text.hpp"
#include "platform/mail_copies.hpp"
#include "support/temp_env.hpp"
#include "viewer_bench.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::MakeMessage;

// The viewer over a message center, counting its notices.
struct ViewerRig : test::ViewerBench, ViewerObserver {
    // Counts every ViewerChanged notice. Tests take the count before a press and compare it after,
    // so a press that shows nothing leaves it unchanged.
    int changes = 0;

    ViewerRig() { viewer.SetObserver(this); }
    // The derived destructor body runs before the ViewerObserver base is destroyed and before the
    // bench's viewer goes. Unhooking here means the viewer holds no pointer to an observer that
    // has already been torn down.
    ~ViewerRig() override { viewer.SetObserver(nullptr); }
    void ViewerChanged() override { ++changes; }
};

// Each case reshapes the counters after the fake analysis, so only these values decide the
// summary. Topics appear from 9 for the first five counters and from 6 for junk, personal lists
// and spammers. At 8 and 5 the summary is "[Clean]". The overall rate is named at 9 or 18 but not
// at 8. A case that leaves Reason alone shows the fake analysis's "<-Test" closed with ">".
TEST(Viewer, SummaryNamesTheTopicsCountedOrSaysCleanOrSuspicious) {
    struct Case {
        const char* name;
        std::function<void(TTavMsg&)> shape;
        std::string summary;
    } cases[] = {
        {"nothing counted", [](TTavMsg& m) { m.Reason = "<"; }, "[Clean] <>"},
        {"suspicious", [](TTavMsg& m) { m.Reason = "<-Suspicious"; }, "[Suspicious] <-Suspicious>"},
        {"adult and junk with their overall rate",
         [](TTavMsg& m) {
             // Only adult and junk pass their thresholds here (12 ≥ 9, 6 ≥ 6), so the summary
             // names those two and then the overall rate 18.
             m.CpteSex = 12;
             m.cptejunk = 6;
             m.Cptegeneral = 18;
         },
         "[ADULT/JUNK/Overall Spam Rate 18] <-Test>"},
        {"thresholds are not reached at 8 and 5",
         [](TTavMsg& m) {
             m.CpteSex = m.CpteHealth = m.CpteBargains = m.CpteNet = m.CpteFinance = 8;
             m.cptejunk = m.CptePerso = m.CpteSpammers = 5;
             m.Cptegeneral = 8;
         },
         "[Clean] <-Test>"},
        {"every topic",
         [](TTavMsg& m) {
             m.CpteSex = m.CpteHealth = m.CpteBargains = m.CpteNet = m.CpteFinance = 9;
             m.cptejunk = m.CptePerso = m.CpteSpammers = 6;
             m.Cptegeneral = 9;
             // The virus alert is appended straight after the rate, with no separator, giving
             // "...Rate 9Virus Alert".
             m.VirusAlert = true;
         },
         "[ADULT/HEALTH/COMMERCIAL/IT STUFF/JUNK/MONEY/MY PERSONAL LISTS/KNOWN SPAMMER/"
         "Overall Spam Rate 9Virus Alert] <-Test>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh rig, so no filing or viewer state carries over. Subject "[10]"
        // scores below 30, so the message lands in the in list.
        ViewerRig rig;
        rig.File("[10] topics", c.shape);
        const ViewerContent& shown = rig.Show(0);
        EXPECT_EQ(shown.summary, c.summary);
        // The attachments caption is expected to repeat the summary exactly.
        EXPECT_EQ(shown.attachmentsCaption, c.summary);
    }
}

// The message is shown twice to prove that a second display does not add another ">". The record's
// own Reason is rewritten to the closed form, and an empty reason becomes "OK>".
TEST(Viewer, ReasonGetsOneClosingMarkHoweverOftenItIsShown) {
    struct Case {
        std::string reason, shown;
    } cases[] = {
        {"<-Test", "<-Test>"},
        {"<-Test>", "<-Test>"},
        {"", "OK>"},  // not ">" alone: the empty reason reads "OK"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ViewerRig rig;
        TTavMsg& m = rig.File("[10] r", [&](TTavMsg& r) { r.Reason = c.reason; });
        rig.Show(0);
        const ViewerContent& again = rig.Show(0);
        EXPECT_EQ(again.reason, c.shown);
        EXPECT_EQ(again.summary, "[Clean] " + c.shown);
        EXPECT_EQ(m.Reason, c.shown) << "the record keeps the closed reason";
    }
}

TEST(Viewer, PageShowsHeadersDetailsMarksAndText) {
    ViewerRig rig;
    rig.File("[10] first");
    // A score of 90 puts the second message in lvout and marks it for deletion, so its entry is
    // Out row 0 while its index in the shared list is 1.
    TTavMsg& m = rig.File("[90] second", [](TTavMsg& r) {
        r.CC = "a@example.org";
        r.Checkforbounce = true;
        r.BadWords.Add("hello");
        r.Attachments.Add("report.pdf");
    });
    const ViewerContent& c = rig.Show(1);
    EXPECT_EQ(c.from, m.From);
    EXPECT_EQ(c.subject, "[90] second");
    // A CC line appears only because CC was set. Attachments are numbered from 1.
    EXPECT_EQ(c.details, (StringList{"SUBJECT: [90] second", "FROM: sender@example.org",
                                     "DATE: Mon, 5 Jan 2004 14:30:00 +0100", "CC: a@example.org",
                                     "ATTACHED 1: report.pdf"}));
    EXPECT_EQ(c.percentCaption, "90%");
    EXPECT_TRUE(c.deletePressed);
    EXPECT_EQ(c.deleteCaption, "Delete");
    EXPECT_EQ(c.panel, PanelColour::LightRed);
    EXPECT_TRUE(c.bouncePressed);
    EXPECT_EQ(c.bounceCaption, "Bounced");
    // DnB is expected when both the deletion and the bounce mark are set. The DnoB case in the
    // emptying test has deletion only.
    EXPECT_EQ(c.markerDown, ViewerButton::DnB);
    EXPECT_EQ(c.badWordsText, "1 listed expression(s)");
    EXPECT_EQ(c.attachments, StringList{"report.pdf"});
    EXPECT_FALSE(c.attachmentsCollapsed);
    EXPECT_EQ(c.text, StringList{"Hello."});
    // The bad word "hello" matches "Hello" at offset 0 for 5 characters, so case is ignored.
    EXPECT_EQ(c.highlights, (std::vector<TextSpan>{{0, 5}}));
    EXPECT_EQ(c.raw, m.RawMail);
    EXPECT_EQ(rig.viewer.Entry().view, ListView::Out);
    EXPECT_EQ(rig.viewer.Entry().row, 0);
}

TEST(Viewer, BadWordsAreFoundEverywhereWithoutRegardToCase) {
    SortedStringList words;
    words.Add("aa");
    words.Add("Free");
    // Spans come grouped by listed word, each word's matches left to right. Overlapping matches
    // count: "aa" is found twice in "aaa", at offsets 5 and 6.
    EXPECT_EQ(BadWordSpans("FREE aaa free", words),
              (std::vector<TextSpan>{{5, 2}, {6, 2}, {0, 4}, {9, 4}}));
}

// The table gives a message count and a start index (-1 means nothing is shown before the press).
// It then lists the press, the deletion flag, the expected current index and whether a notice was
// sent. Presses at a list's end, on an empty list or during a deletion leave the index and send
// nothing.
TEST(Viewer, FirstPrevNextLastStayInsideTheListAndWaitForADeletion) {
    struct Case {
        const char* name;
        int messages;
        int start;
        std::function<void(ViewerModel&)> press;
        bool deleting;
        int index;  // the current message after the press
        bool shown;
    } cases[] = {
        {"Prev. on the first does nothing", 3, 0, [](ViewerModel& v) { v.tlbtnpreviousClick(); },
         false, 0, false},
        {"Prev.", 3, 2, [](ViewerModel& v) { v.tlbtnpreviousClick(); }, false, 1, true},
        {"Next on the last does nothing", 3, 2, [](ViewerModel& v) { v.ButtonNextClick(); }, false,
         2, false},
        {"Next", 3, 0, [](ViewerModel& v) { v.ButtonNextClick(); }, false, 1, true},
        {"First", 3, 2, [](ViewerModel& v) { v.tlbtnfirstClick(); }, false, 0, true},
        {"Last", 3, 0, [](ViewerModel& v) { v.tlbtnlastClick(); }, false, 2, true},
        {"First with no messages", 0, -1, [](ViewerModel& v) { v.tlbtnfirstClick(); }, false, -1,
         false},
        {"Last with no messages", 0, -1, [](ViewerModel& v) { v.tlbtnlastClick(); }, false, -1,
         false},
        {"Next while deleting", 3, 0, [](ViewerModel& v) { v.ButtonNextClick(); }, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRig rig;
        for (int i = 0; i < c.messages; ++i) rig.File("[10] m" + std::to_string(i));
        // A negative start skips Show, so the empty-list cases begin with no current message
        // (index -1).
        if (c.start >= 0) rig.Show(c.start);
        const int before = rig.changes;
        // The flag is set after Show, so only the press sees it. The bench's lambda hands this
        // field to the viewer.
        rig.deleting = c.deleting;
        c.press(rig.viewer);
        EXPECT_EQ(rig.viewer.CurrentIndex(), c.index);
        EXPECT_EQ(rig.changes > before, c.shown);
        if (c.shown) {
            EXPECT_EQ(rig.viewer.Content().subject, "[10] m" + std::to_string(c.index));
        }
    }
}

TEST(Viewer, RedAndTxtButtonsSwapTheTextViews) {
    ViewerRig rig;
    rig.File("[10] views");
    rig.Show(0);
    EXPECT_EQ(rig.viewer.btnRedtextClick().redButtonCaption, "Blue");
    EXPECT_TRUE(rig.viewer.Content().highlightedShown);
    EXPECT_EQ(rig.viewer.btnRedtextClick().redButtonCaption, "Red");
    EXPECT_FALSE(rig.viewer.Content().highlightedShown);
    EXPECT_TRUE(rig.viewer.btnrawtextClick().rawShown);
    EXPECT_FALSE(rig.viewer.btnrawtextClick().rawShown);
    // Five notices: one from Show and one from each of the four clicks.
    EXPECT_EQ(rig.changes, 5);
}

// During a deletion, SetCurrentIndex does not change what showCurrentMsg returns. Selection and
// the deletion toggle send no notice, and the second message's mark stays cleared.
TEST(Viewer, NothingIsShownWhileADeletionRuns) {
    ViewerRig rig;
    rig.File("[10] a");
    rig.File("[10] b");
    rig.Show(0);
    rig.deleting = true;
    const int before = rig.changes;
    rig.viewer.SetCurrentIndex(1);
    EXPECT_EQ(rig.viewer.showCurrentMsg().subject, "[10] a");
    rig.viewer.lvin2SelectItem(ListView::In, 1);
    rig.viewer.tlbtndeleteClick();
    EXPECT_EQ(rig.changes, before);
    EXPECT_FALSE(rig.list.GetItem(1)->CheckforDeletion);
}

// The record keeps the bytes as received; the page gets the header fields as
// written and the text's charset, to show them in that charset, and
// forgets both when it is emptied.
TEST(Viewer, ThePageGetsTheWrittenHeadersAndTheTextCharset) {
    ViewerRig rig;
    auto msg = std::make_unique<TTavMsg>();
    // The header lines are raw RFC 2047 encoded words. The tab-led line continues the subject. The
    // body is bytes in the declared charset.
    msg->SetRawMail({"From: =?koi8-r?B?8NLJ?= <a@example.org>", "Subject: =?koi8-r?Q?=F0=D2=C9?=;",
                     "\tmore", "Content-Type: text/plain; charset=\"koi8-r\"", "", "\xF0\xD2\xC9"});
    // The analysed text is set to the raw body bytes, so the page receives them untouched.
    rig.File(std::move(msg), [](TTavMsg& m) { m.Text = {"\xF0\xD2\xC9"}; });
    const ViewerContent& shown = rig.Show(0);
    // The folded subject unfolds with the line break and tab replaced by one space. The encoded
    // words stay as written.
    EXPECT_EQ(shown.written.subject, "=?koi8-r?Q?=F0=D2=C9?=; more");
    EXPECT_EQ(shown.written.from, "=?koi8-r?B?8NLJ?= <a@example.org>");
    EXPECT_EQ(shown.written.cc, "");
    EXPECT_EQ(shown.subject, "\xF0\xD2\xC9") << "the record's field stays as the analysis read it";
    // The charset comes from the Content-Type parameter with its quotes removed. ViderViewer
    // clears it along with the written headers.
    EXPECT_EQ(shown.textCharset, "koi8-r");
    rig.viewer.ViderViewer();
    EXPECT_EQ(rig.viewer.Content().written.subject, "");
    EXPECT_EQ(rig.viewer.Content().textCharset, "");
}

// One link written in the text, the same link in its normalised form, and an
// unsubscribe header: the page offers only what the message wrote.
TEST(Viewer, LinksAndUnsubscribeOfferOnlyWhatTheMessageWrote) {
    // Each case inserts its header lines between Subject and the blank line. CollectLinks runs in
    // the shaping step as the analysis would. A List-Unsubscribe header alone enables nothing. A
    // link in the text is offered with its case kept as written.
    struct Case {
        const char* name;
        StringList header;
        std::string body;
        bool unsub;
        std::string hint;
    } cases[] = {
        {"X-List-Unsubscribe alone",
         {"X-List-Unsubscribe: <http://www.lists.example/off?u=1>"},
         "Hello.",
         false,
         ""},
        {"a link in the text that unsubscribes",
         {},
         "See http://www.Shop-4u.example/Unsub?id=42 now.",
         true,
         "http://www.Shop-4u.example/Unsub?id=42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRig rig;
        StringList lines = {"From: a@example.org", "Subject: [10] links"};
        lines.insert(lines.end(), c.header.begin(), c.header.end());
        lines.insert(lines.end(), {"", c.body});
        auto msg = std::make_unique<TTavMsg>();
        msg->SetRawMail(lines);
        rig.File(std::move(msg), [&](TTavMsg& m) {
            m.AccountAddress = "me@example.org";
            CollectLinks(m, c.body);  // as the analysis scans the text
        });
        const ViewerContent& shown = rig.Show(0);
        EXPECT_EQ(shown.unsubEnabled, c.unsub);
        EXPECT_EQ(shown.unsubHint, c.hint);
        // "Unsub." asks first: No opens nothing and copies nothing.
        rig.prompt.answers = {Answer::No, Answer::Yes};
        EXPECT_FALSE(rig.viewer.btnUnsubClick());
        const std::optional<LinkToOpen> unsub = rig.viewer.btnUnsubClick();
        ASSERT_EQ(unsub.has_value(), c.unsub);
        if (!c.unsub) continue;
        // One yes/no prompt per click, both asking with the hint. The accepted link also puts the
        // account's address on the clipboard.
        ASSERT_EQ(rig.prompt.Count("yesno"), 2u);
        EXPECT_EQ(rig.prompt.shown[0].text, "Unsubscribe with following link?\r" + c.hint);
        EXPECT_EQ(unsub->url, c.hint);
        EXPECT_EQ(unsub->clipboard, "me@example.org");
        ASSERT_EQ(shown.links.size(), 1u);
        EXPECT_EQ(shown.links[0].name, "HTMLlinks0");
        EXPECT_EQ(shown.links[0].caption, c.hint);
        EXPECT_TRUE(shown.urlsEnabled);
        EXPECT_EQ(rig.viewer.MnHTMLLinksClick(0)->url, c.hint);
        EXPECT_FALSE(rig.viewer.MnHTMLLinksClick(1));
    }
}

// The deletion button turns the mark, and the entry's check box and icon
// follow it, each announced by its list.
TEST(Viewer, DeletionToggleChangesTheEntryThroughItsList) {
    // "[90]" goes to Out already marked; "[10]" goes to In unmarked. Each case toggles twice and
    // expects the original state back.
    struct Case {
        const char* subject;
        ListView view;
        bool before;
    } cases[] = {
        {"[90] spam", ListView::Out, true},
        {"[10] ham", ListView::In, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        ViewerRig rig;
        TTavMsg& m = rig.File(c.subject);
        ListModel& entries = *rig.center.View(c.view);
        // The recorder is attached after filing, so it sees only the toggles' notices. Each toggle
        // reports the check box and then the icon, making four after two toggles.
        test::ListRecorder recorder(entries);
        rig.Show(0);

        const ViewerContent& once = rig.viewer.tlbtndeleteClick();
        EXPECT_EQ(m.CheckforDeletion, !c.before);
        EXPECT_EQ(entries[0].checked, !c.before);
        // The expected icons: 0 for a deletion mark without bounce, 1 for no mark. The space-bar
        // test adds 2 for deletion plus bounce.
        EXPECT_EQ(entries[0].image, c.before ? 1 : 0);
        EXPECT_EQ(once.deletePressed, !c.before);
        EXPECT_EQ(once.deleteCaption, c.before ? "Keep" : "Delete");
        EXPECT_EQ(once.panel, c.before ? PanelColour::MoneyGreen : PanelColour::LightRed);
        EXPECT_EQ(recorder.notices,
                  (std::vector<std::string>{"changed 0 check", "changed 0 image"}));

        rig.viewer.tlbtndeleteClick();
        EXPECT_EQ(m.CheckforDeletion, c.before);
        EXPECT_EQ(entries[0].checked, c.before);
        EXPECT_EQ(recorder.notices.size(), 4u);
    }
}

// Nothing has been shown, so the toggle has no message. The [90] mark stays and the list sends no
// notice.
TEST(Viewer, DeletionToggleWithoutAMessageDoesNothing) {
    ViewerRig rig;
    rig.File("[90] spam");
    test::ListRecorder recorder(rig.center.lvout);
    rig.viewer.tlbtndeleteClick();
    EXPECT_TRUE(rig.list.GetItem(0)->CheckforDeletion);
    EXPECT_TRUE(recorder.notices.empty());
}

// The space bar: every entry's check box becomes its message's deletion
// mark, and its icon the marker of both marks.
TEST(EntryMarks, SpaceBarMakesEveryMarkFollowItsCheckBox) {
    // Both [90] messages and the [40] one go to lvout (score 30 and above). Only the [90] ones are
    // marked (above 49). The [10] one goes to the in list.
    ViewerRig rig;
    TTavMsg& a = rig.File("[90] a");
    TTavMsg& b = rig.File("[90] b", [](TTavMsg& m) { m.Checkforbounce = true; });
    TTavMsg& c = rig.File("[40] c");
    TTavMsg& ham = rig.File("[10] ham");
    ListModel& out = rig.center.lvout;
    ASSERT_EQ(out.Count(), 3u);
    // SetChecked moves only the boxes. Box 1 stays checked from b's mark. The key-up then copies
    // every box into its message's mark.
    out.SetChecked(0, false);  // as the user's clicks leave the boxes
    out.SetChecked(2, true);
    test::ListRecorder recorder(out);

    lvoutKeyUp(rig.center, ListView::Out);
    EXPECT_FALSE(a.CheckforDeletion);
    EXPECT_TRUE(b.CheckforDeletion);
    EXPECT_TRUE(c.CheckforDeletion);
    EXPECT_FALSE(ham.CheckforDeletion) << "the other list is left alone";
    EXPECT_EQ(out[0].image, 1);
    EXPECT_EQ(out[1].image, 2);
    EXPECT_EQ(out[2].image, 0);
    // Only rows whose icon changed are announced. Row 1 was marked with a bounce before and after,
    // so its icon 2 is unchanged.
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"changed 0 image", "changed 2 image"}));
}

// Selecting an entry fills the preview without Show: from Text, or from HTMLtoTEXT when Text is
// empty. Both messages are [10], so Out has no row 0 and that selection leaves the current index
// alone.
TEST(Viewer, SelectionFillsThePreviewAndADoubleClickShowsTheMessage) {
    ViewerRig rig;
    rig.File("[10] plain");
    rig.File("[10] html", [](TTavMsg& m) {
        m.Text.clear();
        m.HTMLtoTEXT = {"From the HTML part"};
    });
    const ViewerContent& plain = rig.viewer.lvin2SelectItem(ListView::In, 0);
    EXPECT_EQ(plain.preview.text, StringList{"Hello."});
    EXPECT_EQ(plain.preview.caption, "[10] plain");
    const ViewerContent& html = rig.viewer.lvin2SelectItem(ListView::In, 1);
    EXPECT_EQ(html.preview.text, StringList{"From the HTML part"});
    EXPECT_EQ(rig.viewer.CurrentIndex(), 1);
    EXPECT_EQ(rig.viewer.Entry().view, ListView::In);
    EXPECT_EQ(rig.viewer.Entry().row, 1);
    rig.viewer.lvin2SelectItem(ListView::Out, 0);  // no such entry
    EXPECT_EQ(rig.viewer.CurrentIndex(), 1);

    // A double click then shows the selected message, its raw lines in the preview.
    ASSERT_TRUE(rig.viewer.lvout2DblClick(ListView::In));
    EXPECT_EQ(rig.center.currentView, ListView::In);
    EXPECT_EQ(rig.viewer.Content().subject, "[10] html");
    EXPECT_EQ(rig.viewer.Content().preview.text, rig.list.GetItem(1)->RawMail);
    rig.viewer.ViderViewer();
    EXPECT_FALSE(rig.viewer.lvout2DblClick(ListView::Out)) << "nothing selected";
    EXPECT_EQ(rig.center.currentView, ListView::Out);
}

// The attachment's name decides conversion: ".html" and ".HTM" are converted, whatever their case,
// and ".txt" is not. The raw view always carries the attachment's source split into lines. An
// unconverted attachment leaves the message text.
TEST(Viewer, AnHtmlAttachmentShowsItsSourceRawAndItsTextConverted) {
    const std::string html = "<html><body><p>Cheap <b>pills</b></p>\r\n<p>Now</p></body></html>";
    struct Case {
        const char* name;
        bool converted;
    } cases[] = {{"page.html", true}, {"notes.txt", false}, {"PAGE.HTM", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRig rig;
        rig.File("[10] attached", [&](TTavMsg& m) { m.Attachments.Add(c.name).Body = html; });
        rig.Show(0);
        const ViewerContent& shown = rig.viewer.LVAttachedClick(0);
        EXPECT_EQ(shown.raw, SplitLines(html));
        if (c.converted) {
            // The expected text is built from the source split into lines and joined again, then
            // converted. The CRLF inside the source is therefore handled through the line split.
            EXPECT_EQ(shown.text, SplitLines(ConvertHtmlToText(JoinLines(SplitLines(html)))));
            EXPECT_NE(std::find(shown.text.begin(), shown.text.end(), "Cheap pills"),
                      shown.text.end());
        } else {
            EXPECT_EQ(shown.text, StringList{"Hello."});
        }
        EXPECT_EQ(rig.prompt.Count(), 0u);
    }
}

TEST(Viewer, SavingWritesTheRawLinesWithCrLf) {
    ViewerRig rig;
    TTavMsg& m = rig.File("[10] Save me: now?");
    // Before Show there is no current message, so both the dialog setup and saving decline.
    EXPECT_FALSE(rig.viewer.SaveDialog1()) << "nothing shown, nothing to save";
    EXPECT_FALSE(rig.viewer.ButtonSaveClick(test::FreshFolder("save") + "x.eml"));
    rig.Show(0);
    const std::optional<SaveDialogSetup> dialog = rig.viewer.SaveDialog1();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->suggestedName, SubjectToFileName(m.Subject) + ".eml");

    const std::string folder = test::FreshFolder("save");
    ASSERT_TRUE(rig.viewer.ButtonSaveClick(folder + "saved.eml"));
    const std::string bytes = test::ReadFile(folder + "saved.eml");
    EXPECT_EQ(bytes.substr(0, 26), "From: sender@example.org\r\n");
    EXPECT_EQ(bytes, JoinLines(m.RawMail));
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "Hello.\r\n");

    EXPECT_EQ(rig.prompt.Count(), 0u);
}

// "OPEN" hands the mail client a fresh file of the user's alone, in a
// folder of the user's alone, never a fixed name others could place first.
TEST(Viewer, TheMailClientGetsAFreshPrivateCopy) {
    // Each open writes a new file in the given folder, so two opens give two names. Each copy is
    // owner read/write only and holds the joined raw lines. The folder is owner-only.
    ViewerRig rig;
    TTavMsg& m = rig.File("[10] Open me");
    const std::string folder = test::FreshFolder("open") + "copies/";
    EXPECT_FALSE(rig.viewer.Openwithdefaultemailclient1Click(folder)) << "nothing shown";
    rig.Show(0);
    const std::optional<std::string> first = rig.viewer.Openwithdefaultemailclient1Click(folder);
    const std::optional<std::string> second = rig.viewer.Openwithdefaultemailclient1Click(folder);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const std::string& copy : {*first, *second}) {
        EXPECT_EQ(fs::path(copy).parent_path(), fs::path(folder).parent_path());
        EXPECT_EQ(fs::path(copy).extension(), ".eml");
        EXPECT_EQ(test::ReadFile(copy), JoinLines(m.RawMail));
        EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // A folder others may enter is made private before a copy goes in.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_exec);
    ASSERT_TRUE(rig.viewer.Openwithdefaultemailclient1Click(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // The copies live in the user's runtime folder, or the cache without one.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(MailCopyFolder(), runtime + "/orvel-mail-copies/");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(MailCopyFolder(), std::string(std::getenv("XDG_CACHE_HOME")) + "/orvel/mail-copies/");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    // The next start removes every copy, and nothing else.
    test::WriteFile(folder + "mine.txt", "keep");
    EXPECT_EQ(RemoveMailCopies(folder), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
    EXPECT_EQ(rig.prompt.Count(), 0u);
}

TEST(Viewer, AFailingSaveSaysSoAndLeavesNoFile) {
    const std::string folder = test::FreshFolder("unwritable");
    fs::create_directory(folder + "taken.eml");
    // A disk that is full from the first byte.
    const ByteWriter full = [](int, const char*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    struct Case {
        const char* name;
        std::string path;
        ByteWriter writer;
    } cases[] = {
        {"a folder that is not there", folder + "missing/x.eml", {}},
        {"a folder in the file's place", folder + "taken.eml", {}},
        {"a full disk", folder + "full.eml", full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRig rig;
        rig.File("[10] unsaved");
        rig.Show(0);
        // Each failure returns false and shows one "Can't save this message!" message.
        EXPECT_FALSE(rig.viewer.ButtonSaveClick(c.path, c.writer));
        ASSERT_EQ(rig.prompt.Count("message"), 1u);
        EXPECT_EQ(rig.prompt.shown[0].text, "Can't save this message!");
    }
    EXPECT_FALSE(fs::exists(folder + "full.eml"));
    // After all three cases the folder holds only the taken.eml directory: no full.eml, no missing
    // folder and no temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "no temporary left";

    // The mail client's copy: a file where its folder should be, a full disk.
    ViewerRig rig;
    rig.File("[10] unopened");
    rig.Show(0);
    test::WriteFile(folder + "not-a-folder", "x");
    // A plain file sits where the copy folder should be. The full-disk writer then fails inside a
    // folder that does exist and must stay empty.
    EXPECT_FALSE(rig.viewer.Openwithdefaultemailclient1Click(folder + "not-a-folder/"));
    EXPECT_FALSE(rig.viewer.Openwithdefaultemailclient1Click(folder + "copies/", full));
    EXPECT_TRUE(fs::is_empty(folder + "copies/")) << "no half-written copy left";
    ASSERT_EQ(rig.prompt.Count("message"), 2u);
    EXPECT_EQ(rig.prompt.shown[1].text, "Can't save this message!");
}

// cleanattached blanks what came from the message but keeps the current index, the mark buttons
// and the delete button. Clear, called through the ViewerPort interface, forgets the message
// itself. ToFirst afterwards shows the first message again.
TEST(Viewer, EmptyingForgetsOrKeepsTheMessageAsEachWayShould) {
    ViewerRig rig;
    rig.File("[90] spam", [](TTavMsg& m) { m.Attachments.Add("a.txt"); });
    rig.Show(0);
    rig.viewer.lvin2SelectItem(ListView::Out, 0);

    const ViewerContent& cleaned = rig.viewer.cleanattached();
    EXPECT_EQ(rig.viewer.CurrentIndex(), 0);
    EXPECT_TRUE(rig.viewer.ShowsMessage());
    // Emptied labels read 84 underscores rather than becoming empty.
    EXPECT_EQ(cleaned.subject, std::string(84, '_'));
    EXPECT_EQ(cleaned.markerDown, ViewerButton::DnoB) << "the mark buttons stay";
    EXPECT_TRUE(cleaned.deletePressed);
    EXPECT_EQ(cleaned.badWordsText, "No expression");
    EXPECT_EQ(cleaned.linkComboText, "No URL/Web Link");
    EXPECT_TRUE(cleaned.summary.empty());
    EXPECT_TRUE(cleaned.attachments.empty());
    EXPECT_TRUE(cleaned.raw.empty());
    EXPECT_EQ(cleaned.preview.caption, kPreviewCaption);
    EXPECT_FALSE(cleaned.rulePromptsEmptied);

    rig.Show(0);
    const int before = rig.changes;
    ViewerPort& port = rig.viewer;
    // Clear sends exactly one notice and drops the entry to ListView::None. SaveDialog1 then has
    // nothing to offer.
    port.Clear();
    const ViewerContent& emptied = rig.viewer.Content();
    EXPECT_EQ(rig.changes, before + 1);
    EXPECT_FALSE(port.ShowsMessage());
    EXPECT_EQ(rig.viewer.Entry().view, ListView::None);
    for (const std::string* label : {&emptied.from, &emptied.subject, &emptied.to, &emptied.cc})
        EXPECT_EQ(*label, std::string(84, '_'));
    EXPECT_TRUE(emptied.date.empty()) << "nothing of the message that went stays";
    EXPECT_EQ(emptied.panel, PanelColour::ButtonFace);
    EXPECT_FALSE(emptied.markerDown);
    EXPECT_FALSE(emptied.deletePressed);
    EXPECT_EQ(emptied.badWordsText, "(-)");
    EXPECT_TRUE(emptied.attachmentsCollapsed);
    EXPECT_FALSE(emptied.unsubEnabled);
    EXPECT_TRUE(emptied.preview.text.empty());
    EXPECT_TRUE(emptied.rulePromptsEmptied);
    EXPECT_EQ(emptied.balloonTimeout, 10);
    EXPECT_FALSE(rig.viewer.SaveDialog1());

    port.ToFirst();
    EXPECT_TRUE(port.ShowsMessage());
    EXPECT_EQ(rig.viewer.Content().subject, "[90] spam");
}

}  // namespace
}  // namespace orvel
