// The Bouncing Center over a deletion log and quarantine folder made by
// hand: its rows and icons, the Log-Book, "Clear MQE" while it is shown,
// and "Rescue" and "Bounce", which queue bouncers in the real queue.
#include "bounce/bouncing_center.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "cycle/check_cycle.hpp"
#include "cycle/fakes.hpp"
#include "cycle/quarantine.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// A cycle (for "Clear MQE"), a bounce queue and the Bouncing Center over
// the cycle's program and quarantine folders.
struct CenterRig {
    // Supplies the options, templates, views, prompt, program folder and quarantine folder;
    // `rig->tlbtnClearMQEClick()` is the Clear MQE handler that both the center's port and the
    // second test call.
    test::CycleRig rig;
    DeliveryWindow window;
    NullEventPump pump;
    // The queue gets its own prompt, so nothing it asks is mixed into rig.prompt, whose record the
    // second test counts.
    ScriptedPrompt queuePrompt;
    // Declared before center, so it is destroyed after it; the center's Add port dereferences this
    // queue.
    std::unique_ptr<BounceQueue> queue;
    // Returned through the ports' address callback; the third test changes it to "nobody", and the
    // rescued bouncer's UserName then ends with it.
    std::string pageAddress = "me@home.example";
    std::unique_ptr<BouncingCenter> center;

    // The order of steps matters: the options are set before the queue is built, the queue exists
    // before the center whose Add port uses it, and onLoadBouncers is wired only once the center
    // exists.
    CenterRig() {
        // smtp_host reappears at the end of the first queued bouncer's UserName; with the BCC flag
        // on, that bouncer gets a BCC, and the third test turns the flag off to get an empty one.
        rig.options.bouncing.smtp_host = "smtp.home.example";
        rig.options.bouncing.send_confirmation_bcc = true;
        rig.templates.kinds[int(TemplateKind::Rejection)].name = "Rejection Notice";
        rig.templates.kinds[int(TemplateKind::Rejection)].text = {"$Subject$ refused at $Account$"};
        // Empty SMTP settings and sources; the tests only read what Add leaves in queue().
        queue = std::make_unique<BounceQueue>(rig.options, SmtpSettings{}, BounceSources{}, window,
                                              queuePrompt, pump);
        // The fields are, in order: options, templates, views, the Add callback, the address,
        // Clear MQE and a clock; the clock returns a fixed value, so every run sees the same time.
        BouncingCenter::Ports ports{
            rig.options,
            rig.templates,
            &rig.views,
            [this](std::optional<Bouncer> b) { return queue->Add(std::move(b)); },
            [this] { return pageAddress; },
            [this] { rig->tlbtnClearMQEClick(); },
            [] { return std::time_t{1073309400}; },
        };
        // Log writes DELETED.XLS under appPath, and the center reads its rows from there and its
        // excerpts from the quarantine folder.
        center = std::make_unique<BouncingCenter>(rig.appPath, rig.quarantineFolder, ports);
        // Lets the views ask the center to rebuild its list, which is how Clear MQE refills it in
        // the second test without a direct LoadBouncers call.
        rig.views.onLoadBouncers = [this] { center->LoadBouncers(); };
        // Log writes excerpts into this folder, so it must exist first.
        fs::create_directories(rig.quarantineFolder);
    }

    // One header line and one line per subject; `excerpts` lists the line
    // numbers whose excerpt is in the quarantine folder.
    void Log(const std::vector<std::pair<std::string, std::string>>& entries,
             const std::vector<int>& excerpts) {
        // Each call rewrites the whole log, so a later call in the same test replaces the earlier
        // entries instead of adding to them.
        std::string log = test::kLogHeader;
        for (const auto& [subject, from] : entries)
            log += test::LogLine("me@home.example", subject, from);
        test::WriteFile(rig.appPath + "DELETED.XLS", log);
        for (int n : excerpts)
            test::WriteFile(
                ExcerptBaseName(rig.quarantineFolder, entries.at(n - 1).first, n) + ".eml",
                "excerpt");
    }

    // Index 0 is the row caption (the line number) and i maps to SubItem(i - 1), so the indexes
    // follow captions(): Column(3) is the "Subject" column.
    StringList Column(std::size_t i) const {
        StringList out;
        for (const ListRow& r : center->list())
            out.push_back(i == 0 ? r.caption : r.SubItem(i - 1));
        return out;
    }
    std::vector<int> Icons() const {
        std::vector<int> out;
        for (const ListRow& r : center->list()) out.push_back(r.image);
        return out;
    }
};

TEST(BouncingCenter, RowsIconsAndTheLogBookFromTheDeletionLog) {
    CenterRig t;
    // With no DELETED.XLS written yet, loading gives an empty list.
    t.center->LoadBouncers();
    EXPECT_TRUE(t.center->list().Empty()) << "no log, no rows";

    t.Log({{"First <b>offer</b>", "a@example.com"}, {"Second offer", "b@example.com"}}, {2});
    t.center->LoadBouncers();
    EXPECT_EQ(t.center->captions(), (StringList{"", "Account", "Comment", "Subject", "From", "#",
                                                "CC", "Sz/Kb", "Date"}));
    // Highest number first; only the second has its excerpt.
    EXPECT_EQ(t.Column(0), (StringList{"2", "1"}));
    EXPECT_EQ(t.Column(3), (StringList{"Second offer", "First <b>offer</b>"}));
    EXPECT_EQ(t.Icons(), (std::vector<int>{kIconExcerpt, kIconNoExcerpt}));

    // One Log-Book line per row, in list order: a row with an excerpt links to the file, and a row
    // without one gets its subject HTML-escaped, so "<b>" becomes "&lt;b&gt;".
    const StringList logBook = t.center->generatereport();
    ASSERT_EQ(logBook.size(), 2u);
    EXPECT_EQ(logBook[0],
              "<TR><TD>me@home.example</TD><TD><a HREF=\"" + t.rig.quarantineFolder +
                  "Second offer-2.eml\">Second offer</a></TD><TD>b@example.com</TD><TR>");
    EXPECT_EQ(logBook[1],
              "<TR><TD>me@home.example</TD><TD>First &lt;b&gt;offer&lt;/b&gt;</TD><TD>a@example.com"
              "</TD><TR>");

    // The double click opens the excerpt of the row; nothing without a row.
    StringList opened;
    const FileOpener open = [&](const std::string& p) { opened.push_back(p); };
    t.center->lvbouncersDblClick({}, open);
    t.center->lvbouncersDblClick({0}, open);
    EXPECT_EQ(opened, StringList{t.rig.quarantineFolder + "Second offer-2.eml"});

    // "Report" writes the Log-Book into the quarantine folder and opens it.
    opened.clear();
    // Writes the report and hands its path to the opener; report.error carries the message when it
    // fails.
    const ReportOutcome report = t.center->tlbtnPrintreportClick(open);
    ASSERT_FALSE(report.Failed()) << report.error;
    EXPECT_EQ(opened, StringList{report.path});
    EXPECT_NE(test::ReadFile(report.path).find(logBook[0] + "\r\n" + logBook[1] + "\r\n\r\n"),
              std::string::npos)
        << "rows in list order, then an empty line";
}

TEST(BouncingCenter, ClearMqeWhileShownRefillsTheListOnce) {
    CenterRig t;
    // Five lines, each with an excerpt on disk.
    t.Log({{"a", "a@example.com"},
           {"b", "b@example.com"},
           {"c", "c@example.com"},
           {"d", "d@example.com"},
           {"e", "e@example.com"}},
          {1, 2, 3, 4, 5});
    // The refill through onLoadBouncers is what this test expects from Clear MQE while the center
    // is shown.
    t.rig.views.bouncingCenterShown = true;
    t.center->LoadBouncers();
    EXPECT_EQ(t.Icons(), std::vector<int>(5, kIconExcerpt));

    t.rig.prompt.answers = {Answer::Yes};
    // Answering Yes deletes all five excerpts; the rows stay, but each loses its excerpt icon.
    t.rig->tlbtnClearMQEClick();
    EXPECT_EQ(t.rig.prompt.shown.back().text, "5 messages deleted! Rebuilding bouncing list...");
    EXPECT_EQ(t.Icons(), std::vector<int>(5, kIconNoExcerpt));

    // The threshold rule: more files than the log may hold runs "Clear MQE"
    // once, even when the user keeps them and the list is rebuilt.
    t.Log({{"a", "a@example.com"}, {"b", "b@example.com"}}, {1, 2});
    // The size setting is a string; with "1", the two stored excerpts are more than the log may
    // hold, so loading asks to delete them.
    t.rig.options.settings.log_file_size = "1";
    t.rig.prompt.shown.clear();
    // With No the files stay; the assertion of exactly one prompt shows that the rebuild which
    // follows does not ask again.
    t.rig.prompt.answers = {Answer::No};
    t.center->LoadBouncers();
    ASSERT_EQ(t.rig.prompt.shown.size(), 1u);
    EXPECT_EQ(t.rig.prompt.shown[0].text,
              "Your Quarantine Folder has 2 items stored.\rDo you wish to delete them all?");
    t.rig.prompt.answers = {Answer::Yes};
    t.center->LoadBouncers();
    EXPECT_EQ(t.Icons(), std::vector<int>(2, kIconNoExcerpt));
    // With the check off, the freshly written excerpts would have triggered the question again, so
    // an unchanged prompt count shows the rule is skipped.
    t.rig.options.settings.quarantine_autodeletion_check = false;
    t.Log({{"a", "a@example.com"}, {"b", "b@example.com"}}, {1, 2});
    const std::size_t asked = t.rig.prompt.shown.size();
    t.center->LoadBouncers();
    EXPECT_EQ(t.rig.prompt.shown.size(), asked) << "the rule is off";
}

TEST(BouncingCenter, RescueAndBounceQueueBouncersOfTheSelectedRows) {
    CenterRig t;
    t.rig.templates.kinds[int(TemplateKind::Rescue)].name = "Rescue Me";
    t.rig.templates.kinds[int(TemplateKind::Rescue)].text = {"Sorry for $From$"};
    // Line one has a display name and two addresses, line two has no address, and line three has a
    // single plain address.
    t.Log({{"one", "\"A\" <a@example.com>, b@example.com"},
           {"two", "no address here"},
           {"three", "c@example.org"}},
          {});
    t.center->LoadBouncers();  // rows "3", "2", "1"

    EXPECT_EQ(t.center->tlbtnrejectClick({0, 1, 7}, TemplateKind::Rejection), 1);
    EXPECT_EQ(t.rig.views.statusPanel1, "Messages added to bouncing list: 1");
    ASSERT_EQ(t.queue->queue().size(), 1u);
    const Bouncer& bounced = t.queue->queue()[0];
    // Each bouncer goes to the sender's address, takes the template's name as its Subject and
    // takes its text with the placeholders filled in.
    EXPECT_EQ(bounced.SendTo, "c@example.org");
    EXPECT_EQ(bounced.Subject, "Rejection Notice");
    EXPECT_EQ(bounced.Text, StringList{"three refused at me@home.example"});
    EXPECT_EQ(bounced.AccountAddress, "me@home.example");
    EXPECT_EQ(bounced.BCC, "me@home.example <me@home.example>") << "no quotes on this path";
    // Ends with smtp_host here; after pageAddress becomes "nobody" it ends with that instead.
    EXPECT_EQ(bounced.UserName, "Mail Delivery Subsystem on smtp.home.example");
    EXPECT_EQ(bounced.From, "Mail Delivery Subsystem <failedmailserv@home.example>");
    // The row without an address queued nothing and keeps its icon.
    EXPECT_EQ(t.Icons(), (std::vector<int>{kIconQueued, kIconNoExcerpt, kIconNoExcerpt}));

    t.pageAddress = "nobody";
    t.rig.options.bouncing.send_confirmation_bcc = false;
    EXPECT_EQ(t.center->tlbtnrejectClick({2}, TemplateKind::Rescue), 1);
    ASSERT_EQ(t.queue->queue().size(), 2u);
    const Bouncer& rescued = t.queue->queue()[1];
    EXPECT_EQ(rescued.SendTo, "a@example.com") << "the first valid address only";
    EXPECT_EQ(rescued.Subject, "Rescue Me");
    // $From$ expands to the whole From text, not just the chosen address.
    EXPECT_EQ(rescued.Text, StringList{"Sorry for \"A\" <a@example.com>, b@example.com"});
    // Empty because the confirmation BCC was turned off above.
    EXPECT_EQ(rescued.BCC, "");
    EXPECT_EQ(rescued.UserName, "Mail Delivery Subsystem on nobody");

    // An empty selection still writes the status line, with a count of 0, and leaves the queue as
    // it was.
    EXPECT_EQ(t.center->tlbtnrejectClick({}, TemplateKind::Rejection), 0);
    EXPECT_EQ(t.rig.views.statusPanel1, "Messages added to bouncing list: 0");
    EXPECT_EQ(t.queue->queue().size(), 2u);
}

TEST(BouncingCenter, DispatchedBouncersAreToldOnTheStatusBar) {
    test::CycleRig rig;
    DeliveryWindow window;
    NullEventPump pump;
    ScriptedPrompt prompt;
    // A message flagged for bouncing, with a category; the queue reads it through
    // sources.messages.
    TTavMsg marked;
    marked.Checkforbounce = true;
    marked.Subject = "Cheap pills";
    marked.From = "spam@example.com";
    marked.Bouncecategory = "Rejection Notice";
    BounceSources sources;
    // Returns a pointer to the local message, which must outlive the DispatchBouncers call.
    sources.messages = [&] { return std::vector<TTavMsg*>{&marked}; };
    // The status text goes to rig.views.statusPanel1, where the test reads "Message: " followed by
    // the subject.
    sources.status = &rig.views;
    BounceQueue queue(rig.options, SmtpSettings{}, sources, window, prompt, pump);
    queue.DispatchBouncers();
    EXPECT_EQ(queue.queue().size(), 1u);
    EXPECT_EQ(rig.views.statusPanel1, "Message: Cheap pills");
}

}  // namespace
}  // namespace orvel
