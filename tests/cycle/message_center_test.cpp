// The message center as a model: where each verdict lands, what its entry
// shows, the interactive window, the unsubscribe prompts, the headers.
#include <gtest/gtest.h>

#include "cycle/entry_marks.hpp"
#include "cycle/message_center_view.hpp"
#include "fakes.hpp"
#include "list_recorder.hpp"
#include "mail/links.hpp"

namespace orvel {
namespace {

using test::CycleRig;
using test::MakeMessage;

// Files messages as a check does: analysis, global list, verdict handling.
void File(CycleRig& rig, TTavMsgList& list, std::unique_ptr<TTavMsg> m) {
    // The new message is the list's last item, and that reference is what the center keeps; the
    // list's account address is copied onto it so the entry's first column can show it.
    list.Add(std::move(m));
    TTavMsg& added = *list.GetItem(list.Count() - 1);
    added.AccountAddress = list.AccountAddress;
    // Analysis comes before Append, since the entry is built from the verdict the analysis leaves
    // on the message.
    rig.analysis.Analyze(added);
    // Append returns the entry's index k, and Doendoperation(k) then runs the per-verdict
    // follow-up (interactive list, unsubscribe questions) for that same entry.
    const std::size_t k = rig->center().Append(&list, &added);
    rig->center().Doendoperation(static_cast<int>(k));
}

// Each score maps to one list, check box and marker: 0 to 29 and negative scores go to the inbox,
// 30 to 49 go to the outbox unticked, and 50 or more go to the outbox ticked with the deletion
// marker.
TEST(MessageCenter, EntryLandsByVerdictWithCheckBoxImageAndSubItems) {
    // score is the bracketed number in the subject, spamList says the entry belongs in lvout
    // rather than lvin, and checked and image are what its row must show.
    struct Case {
        int score;
        bool spamList, checked;
        int image;
    } cases[] = {
        {0, false, false, kMarkerNone},     {29, false, false, kMarkerNone},
        {30, true, false, kMarkerNone},     {35, true, false, kMarkerNone},
        {49, true, false, kMarkerNone},     {50, true, true, kMarkerDeletion},
        {116, true, true, kMarkerDeletion}, {-21, false, false, kMarkerNone},
    };
    // A fresh rig per case, so each list starts empty and the only entry is this case's.
    for (const auto& c : cases) {
        CycleRig rig;
        rig.accounts.AddAccount("pop1");
        TTavMsgList list;
        list.AccountAddress = "me@example.org";
        // 257000 bytes is about 250.98 KB of 1024 bytes, which the size column shows as "251".
        auto m = MakeMessage("[" + std::to_string(c.score) + "] Offer", 257000);
        // Two recipients and one CC, counted into the "2" and "1" columns below.
        m->SendTo = "a@x, b@x";
        m->CC = "c@x";
        File(rig, list, std::move(m));
        // Whichever list the verdict picks must hold the entry, and the other must stay empty.
        const ListModel& target = c.spamList ? rig->center().lvout : rig->center().lvin;
        const ListModel& other = c.spamList ? rig->center().lvin : rig->center().lvout;
        ASSERT_EQ(target.Count(), 1u) << c.score;
        EXPECT_TRUE(other.Empty());
        const ListRow& row = target[0];
        // The caption is the message's number in analysis order, and this is the rig's first
        // message.
        EXPECT_EQ(row.caption, "0");
        EXPECT_EQ(row.checked, c.checked) << c.score;
        EXPECT_EQ(row.image, c.image) << c.score;
        // The percentage column is clamped: -21 shows "{0%}" and 116 shows "{100%}", while the
        // subject keeps the raw score.
        const int shown = std::clamp(c.score, 0, 100);
        // Column order is account, score, subject, sender, recipient count, CC count, size in KB,
        // bracketed date, attachment count.
        EXPECT_EQ(row.subItems,
                  (StringList{"me@example.org", "{" + std::to_string(shown) + "%}",
                              "[" + std::to_string(c.score) + "] Offer", "sender@example.org", "2",
                              "1", "251", "[Mon, 5 Jan 2004 14:30:00 +0100]", "0 Attach."}));
    }
}

// Captions count every filed message, across both lists and both accounts, in the order they were
// analysed.
TEST(MessageCenter, CaptionsNumberMessagesInAnalysisOrderAcrossAccounts) {
    CycleRig rig;
    TTavMsgList a, b;
    // Account a files messages 0, 1 and 2; account b follows with 3 and 4, so its captions
    // continue the count.
    for (const char* s : {"[10] a1", "[90] a2", "[10] a3"}) File(rig, a, MakeMessage(s));
    for (const char* s : {"[90] b1", "[10] b2"}) File(rig, b, MakeMessage(s));
    StringList in, out;
    // SubItem(2) is the subject column.
    for (const auto& r : rig->center().lvin) in.push_back(r.caption + " " + r.SubItem(2));
    for (const auto& r : rig->center().lvout) out.push_back(r.caption + " " + r.SubItem(2));
    EXPECT_EQ(in, (StringList{"0 [10] a1", "2 [10] a3", "4 [10] b2"}));
    EXPECT_EQ(out, (StringList{"1 [90] a2", "3 [90] b1"}));
    // MessageOf maps a row back to its message: lvout's second row is account b's first message.
    EXPECT_EQ(rig->center().MessageOf(rig->center().lvout[1]), b.GetItem(0));
}

// After the "n Attach." column, each attachment gets a column of its own. The first message's two
// columns both read "Virus?", following the result for setup.exe, while a message whose only
// attachment is notes.txt gets a single column reading "A".
TEST(MessageCenter, AttachmentWordsFollowTheFirstAttachmentTest) {
    CycleRig rig;
    TTavMsgList list;
    auto m = MakeMessage("[10] files");
    m->Attachments.Add("setup.exe");
    m->Attachments.Add("notes.txt");
    File(rig, list, std::move(m));
    auto clean = MakeMessage("[10] clean");
    clean->Attachments.Add("notes.txt");
    File(rig, list, std::move(clean));
    EXPECT_EQ(rig->center().lvin[0].SubItem(8), "2 Attach.");
    EXPECT_EQ(rig->center().lvin[0].SubItem(9), "Virus?");
    EXPECT_EQ(rig->center().lvin[0].SubItem(10), "Virus?");
    // Nine fixed columns plus one per attachment: 9 + 1 = 10.
    EXPECT_EQ(rig->center().lvin[1].subItems.size(), 10u);
    EXPECT_EQ(rig->center().lvin[1].SubItem(9), "A");
}

// An entry joins the interactive list only with option 5 ticked, and then only for a doubtful
// score (30 to 49) or a newsletter scoring 50 or more. A plain [29] or [50] and a [20] newsletter
// stay out.
TEST(MessageCenter, InteractiveEntriesOnlyWhenAskedAndOnlyForDoubtfulOrNewsletters) {
    struct Case {
        std::string subject;
        bool ask, newsletter, listed;
    } cases[] = {
        {"[35] doubt", true, false, true}, {"[35] doubt", false, false, false},
        {"[29] fine", true, false, false}, {"[50] spam", true, false, false},
        {"[80] news", true, true, true},   {"[20] news", true, true, false},
    };
    for (const auto& c : cases) {
        CycleRig rig;
        rig.options.filter_options.SetTicked(5, c.ask);  // "Please ask me when you don't know"
        // The rig's analysis treats the subjects in this list as newsletters.
        if (c.newsletter) rig.analysis.newsletters = {c.subject};
        TTavMsgList list;
        File(rig, list, MakeMessage(c.subject));
        // The case's subject and ask flag are streamed into the failure message, so a failing row
        // names itself.
        ASSERT_EQ(rig->center().interact.Count(), c.listed ? 1u : 0u) << c.subject << c.ask;
        if (c.listed) {
            EXPECT_EQ(rig->center().interact[0].caption, c.subject);
            // An interactive row shows the sender, the "<-Test" word and "0".
            EXPECT_EQ(rig->center().interact[0].subItems,
                      (StringList{"sender@example.org", "<-Test", "0"}));
        }
    }
}

// FormHide reads the interactive list. A ticked row protects its sender, and with deleteUnticked
// each unticked row marks its message for deletion and changes the outbox icon.
TEST(MessageCenter, FormHideProtectsKeptSendersAndMarksTheRest) {
    CycleRig rig;
    rig.options.filter_options.SetTicked(5, true);
    TTavMsgList list;
    File(rig, list, MakeMessage("[35] keep", 2000, "friend@example.org"));
    File(rig, list, MakeMessage("[40] drop", 2000, "stranger@example.org"));
    ASSERT_EQ(rig->center().interact.Count(), 2u);
    rig->center().interact.SetChecked(0, true);
    rig->center().FormHide();
    EXPECT_EQ(rig.analysis.protectedSenders, (StringList{"friend@example.org"}));
    EXPECT_FALSE(list.GetItem(0)->CheckforDeletion);
    EXPECT_TRUE(list.GetItem(1)->CheckforDeletion);
    // The [40] message is lvout's second entry: only its image changes.
    EXPECT_EQ(rig->center().lvout[1].image, kMarkerDeletion);
    EXPECT_FALSE(rig->center().lvout[1].checked) << "the check box stays as it was";

    // With deleteUnticked off, FormHide must leave unticked messages alone. The flag is cleared by
    // hand first, so a mark set here would show.
    rig->center().deleteUnticked = false;
    list.GetItem(1)->CheckforDeletion = false;
    rig->center().FormHide();
    EXPECT_FALSE(list.GetItem(1)->CheckforDeletion);
}

TEST(MessageCenter, UnsubscribeAsksPerLinkOpensOnlyWebAndMailLinksAndCopiesEveryTime) {
    CycleRig rig;
    rig.accounts.AddAccount("pop1");
    // The scripted prompt gives these answers in the order the questions come.
    rig.prompt.answers = {Answer::Yes, Answer::No, Answer::Yes};
    TTavMsgList list;
    auto m = MakeMessage("[90] offer");
    AddWrittenUnsubscribe(*m, "http://a.example/unsub");
    AddWrittenUnsubscribe(*m, "http://b.example/unsub");
    // A link that is neither web nor mail is still asked about, but accepting it opens nothing.
    AddWrittenUnsubscribe(*m, "file:///etc/unsub.desktop");
    File(rig, list, std::move(m));
    // One yes/no question per written unsubscribe link, three in all.
    ASSERT_EQ(rig.prompt.Count("yesno"), 3u);
    // The file link is asked about first; the question text and the link are separated by "\r".
    EXPECT_EQ(rig.prompt.shown[0].text,
              "Unsubscribe with following link?\rfile:///etc/unsub.desktop");
    // Yes to the file link opens nothing; No to the first web link; Yes to the second.
    EXPECT_EQ(rig.views.opened, (StringList{"http://b.example/unsub"}));
    // A copy goes to the clipboard with each question, whatever the answer. The first copy is the
    // account's address.
    EXPECT_EQ(rig.views.clipboard.size(), 3u);
    EXPECT_EQ(rig.views.clipboard[0], "user1@example.org");

    // Not marked for deletion, or without permission: no question.
    for (int variant = 0; variant < 2; ++variant) {
        CycleRig r2;
        // Variant 0 keeps permission on but scores 40, so the message is not marked for deletion;
        // variant 1 scores 90 but has permission off. Either way no question is asked and nothing
        // is copied.
        r2.options.bouncing.unsubscribing_with_permission = variant == 1 ? false : true;
        TTavMsgList l2;
        auto n = MakeMessage(variant == 0 ? "[40] offer" : "[90] offer");
        AddWrittenUnsubscribe(*n, "http://a.example/unsub");
        File(r2, l2, std::move(n));
        EXPECT_EQ(r2.prompt.Count(), 0u) << variant;
        EXPECT_TRUE(r2.views.clipboard.empty());
    }
}

// The entry is inserted in full, in both the outbox and the interactive list, before the
// unsubscribe question is put.
TEST(MessageCenter, EntriesAreWholeAndAnnouncedBeforeTheUnsubscribeQuestion) {
    CycleRig rig;
    rig.accounts.AddAccount("pop1");
    rig.options.filter_options.SetTicked(5, true);  // "Please ask me": the interactive list too
    rig.analysis.newsletters = {"[90] weekly offer"};
    // Each recorder logs its list's notices and a copy of every inserted row; the context string
    // below is appended to each notice at the moment it is sent.
    test::ListRecorder out(rig->center().lvout);
    test::ListRecorder ask(rig->center().interact);
    const auto questions = [&] {
        return " (questions " + std::to_string(rig.prompt.Count()) + ")";
    };
    // Each notice is tagged with how many questions had been shown by then.
    out.context = ask.context = questions;
    rig.prompt.answers = {Answer::Yes};
    TTavMsgList list;
    auto m = MakeMessage("[90] weekly offer");
    AddWrittenUnsubscribe(*m, "http://a.example/unsub");
    File(rig, list, std::move(m));

    ASSERT_EQ(rig.prompt.Count("yesno"), 1u);
    // "(questions 0)" on both notices shows that the insertion finished before the single yes/no
    // question appeared.
    EXPECT_EQ(out.notices, (std::vector<std::string>{"about to insert 0 (questions 0)",
                                                     "inserted 0 (questions 0)"}));
    EXPECT_EQ(ask.notices, (std::vector<std::string>{"about to insert 0 (questions 0)",
                                                     "inserted 0 (questions 0)"}));
    ASSERT_EQ(out.inserted.size(), 1u);
    EXPECT_EQ(out.inserted[0].caption, "0");
    // The recorded copy already has its tick and marker, so the row was complete when inserted and
    // was not filled in afterwards.
    EXPECT_TRUE(out.inserted[0].checked);
    EXPECT_EQ(out.inserted[0].image, kMarkerDeletion);
    EXPECT_EQ(out.inserted[0].SubItem(2), "[90] weekly offer");
    EXPECT_EQ(ask.inserted[0].caption, "[90] weekly offer");
    EXPECT_EQ(rig.views.opened, (StringList{"http://a.example/unsub"}));
}

// FormHide announces only what it changes. The [10] message is in lvin and never in the
// interactive list, so the only notice is an image change on lvout row 0, the [40] entry, and no
// check change comes with it.
TEST(MessageCenter, FormHideAnnouncesTheEntriesItMarks) {
    CycleRig rig;
    rig.options.filter_options.SetTicked(5, true);
    TTavMsgList list;
    File(rig, list, MakeMessage("[10] fine"));
    File(rig, list, MakeMessage("[40] doubtful"));
    test::ListRecorder out(rig->center().lvout);
    rig->center().FormHide();
    EXPECT_EQ(out.notices, (std::vector<std::string>{"changed 0 image"}));
}

// The first answer refuses the a.example link. The scheme match ignores case, so the upper-case
// "HTTPS" link still opens, and both questions copy to the clipboard.
TEST(MessageCenter, UnsubscribeOpensAcceptedLinks) {
    CycleRig rig;
    rig.prompt.answers = {Answer::No, Answer::Yes};
    TTavMsgList list;
    auto m = MakeMessage("[90] offer");
    AddWrittenUnsubscribe(*m, "http://a.example/unsub");
    AddWrittenUnsubscribe(*m, "HTTPS://b.example/unsub");
    File(rig, list, std::move(m));
    EXPECT_EQ(rig.views.opened, (StringList{"HTTPS://b.example/unsub"}));
    EXPECT_EQ(rig.views.clipboard.size(), 2u);
}

// Headers use "message" for 0 or 1 and "messages" for more, and a center that has filed nothing
// leaves the balloon text empty.
TEST(MessageCenter, UpdateheadersTextsAndBalloon) {
    CycleRig rig;
    rig.accounts.AddAccount("pop1");
    rig->center().Updateheaders();
    EXPECT_EQ(rig->center().outHeader, "- OutBox: 0 unauthorized message -");
    EXPECT_EQ(rig->center().inHeader, "- InBox: 0 legitimate message -");
    EXPECT_EQ(rig.views.balloonText, "");

    TTavMsgList list;
    // Two messages scored 10 go to the inbox and one scored 90 to the outbox, which gives the
    // counts 2 and 1 below.
    for (const char* s : {"[10] a", "[10] b", "[90] c"}) File(rig, list, MakeMessage(s));
    // With accounts checked simultaneously the balloon title names the profile, and incremental
    // delivery adds "(Incremental delivery)".
    rig.options.bouncing.all_or_selected = config::kSelectedSimultaneously;
    rig.options.bouncing.incremental_delivery = true;
    rig->center().Updateheaders();
    EXPECT_EQ(rig->center().outHeader, "- OutBox: 1 unauthorized message -");
    EXPECT_EQ(rig->center().inHeader, "- InBox: 2 legitimate messages -");
    EXPECT_EQ(rig.views.balloonTitle, "Profile: Standard Profile (can't be deleted)");
    EXPECT_EQ(rig.views.balloonText,
              "3 message(s) retrieved.\rUnauthorized: 1 - Legitimate: 2\rbrought to you by "
              "Brennix' Orvel \r(Incremental delivery)");
    // Checked one by one, the title is the account's address instead, and the delivery note
    // becomes "(Complete delivery)".
    rig.options.bouncing.all_or_selected = config::kSelectedOneByOne;
    rig.options.bouncing.incremental_delivery = false;
    rig->center().Updateheaders();
    EXPECT_EQ(rig.views.balloonTitle, "user1@example.org");
    EXPECT_NE(rig.views.balloonText.find("(Complete delivery)"), std::string::npos);
}

// Widths are read from '|'-separated text. A missing, non-numeric, negative, empty, blank-padded
// or overflowing field falls back to 50, and fields beyond the column count are dropped: in the
// fourth case "4" and "5" go unused.
TEST(MessageCenterView, StoredColumnWidthsWithAFallbackForMissingOrUnreadableOnes) {
    struct Case {
        const char* text;
        std::vector<int> widths;
    } cases[] = {
        {"35|120|150|200|150|30|30|45|120|", {35, 120, 150, 200, 150, 30, 30, 45, 120}},
        {"35|120|", {35, 120, 50, 50, 50, 50, 50, 50, 50}},
        {"", {50, 50, 50, 50, 50, 50, 50, 50, 50}},
        {"35|x|-4||7 |200|1|2|3|4|5", {35, 50, 50, 50, 50, 200, 1, 2, 3}},
        {"35|120|150|200|150|30|30|45|99999999999|", {35, 120, 150, 200, 150, 30, 30, 45, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnWidthsFromText(c.text, MessageListColumns().size()), c.widths) << c.text;
    const std::vector<int> widths = {35, 120, 7};
    // Each width is followed by a '|', the last one too, and that text reads back to the same
    // widths.
    EXPECT_EQ(ColumnWidthsText(widths), "35|120|7|");
    EXPECT_EQ(ColumnWidthsFromText(ColumnWidthsText(widths), 3), widths);
}

// Rule prompts take the subject from column 2 and the sender from column 3, unchanged, markup
// included. The server part runs from the sender's first "@" to its end, and is empty when there
// is no "@".
TEST(MessageCenterView, RulePromptsTakeSubjectSenderAndTheSendersServerPart) {
    struct Case {
        const char* from;
        const char* server;
    } cases[] = {
        {"Ann <ann@mail.example.com>", "@mail.example.com"},
        {"bob@example.org", "@example.org"},
        {"\"a@b\" <x@y.example>", "@b\" <x@y.example"},  // from the first "@" on
        {"no address at all", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        ListRow entry;
        entry.subItems = {"acct", "{90%}", "Cheap <b>pills</b> & more", c.from};
        const RulePrompts p = RulePromptsOf(entry);
        EXPECT_EQ(p.subject, "Cheap <b>pills</b> & more");
        EXPECT_EQ(p.sender, c.from);
        EXPECT_EQ(p.server, c.server) << c.from;
    }
}

// A check box click sets the message's deletion flag and the row's tick and icon together, and
// announces the check change before the image change.
TEST(MessageCenter, ACheckBoxClickSetsTheDeletionMarkAndTheIcon) {
    CycleRig rig;
    rig.accounts.AddAccount("pop1");
    TTavMsgList list;
    // The [90] message lands ticked at lvout row 0; the [10] one lands at lvin row 0.
    File(rig, list, MakeMessage("[90] spam"));
    File(rig, list, MakeMessage("[10] ham"));
    MessageCenter& center = rig->center();
    test::ListRecorder out(center.lvout);
    // Unticking the outbox entry clears both the message's flag and the deletion icon.
    CheckBoxClicked(center, ListView::Out, 0, false);
    EXPECT_FALSE(list.GetItem(0)->CheckforDeletion);
    EXPECT_FALSE(center.lvout[0].checked);
    EXPECT_EQ(center.lvout[0].image, kMarkerNone);
    EXPECT_EQ(out.notices, (std::vector<std::string>{"changed 0 check", "changed 0 image"}));
    CheckBoxClicked(center, ListView::In, 0, true);
    EXPECT_TRUE(list.GetItem(1)->CheckforDeletion);
    EXPECT_EQ(center.lvin[0].image, kMarkerDeletion);
    // A row past the list's end and ListView::None are both ignored: message 0 keeps the cleared
    // flag.
    CheckBoxClicked(center, ListView::In, 5, true);  // no such row: nothing
    CheckBoxClicked(center, ListView::None, 0, true);
    EXPECT_FALSE(list.GetItem(0)->CheckforDeletion);
}

}  // namespace
}  // namespace orvel
