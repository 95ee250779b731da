// orvel against the private Dovecot and the private SMTP server: a corpus
// spam marked "D'n'B" and deleted with "Delete Spam" is answered by a
// bouncer the server receives as sent, the Bouncing Center lists the
// deletion, and the exit opens the deletion report.
#include <QAbstractItemView>
#include <QToolBar>
#include <QTreeView>
#include <QtTest/QtTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/bridge/message_list_model.hpp"
#include "app/pages/bouncing_center_page.hpp"
#include "app/pages/message_center_page.hpp"
#include "bounce/bouncer.hpp"
#include "bounce/smtp_inbox.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_support.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "pop3/dovecot_server.hpp"

namespace orvel {

namespace {

namespace fs = std::filesystem;

QAction* BarButton(test::ProgramRig& rig, const char* bar, const char* caption) {
    for (QAction* a : rig.window().findChild<QToolBar*>(QLatin1String(bar))->actions())
        if (a->text() == QLatin1String(caption)) return a;
    return nullptr;
}

}  // namespace

class BouncingDovecotTest : public QObject {
    Q_OBJECT
  private slots:
    void deletedSpamIsBouncedListedAndReported() {
        const test::DovecotServer* server = test::LiveServer();
        QVERIFY(server);
        std::map<std::string, std::string> smtp = test::SmtpServerEnv();
        QVERIFY2(!smtp.empty(), "no SMTP servers (run through ctest)");
        const std::string user = test::UniqueUserName("bcenter");
        QVERIFY(server->AddUser(user, "pw", 1, test::kHam));
        SessionPaths paths = test::FreshProgramPaths();
        test::CopyListFiles(paths.appPath);
        test::ProgramRig rig(
            [&](Session& s) {
                s.options().bouncing.all_or_selected = config::kAllSimultaneously;
                s.options().bouncing.smtp_host = smtp["PLAIN"];
                // The blind copy to this test's own account tells its bouncer
                // from those other tests send to the same corpus sender at once.
                s.options().bouncing.send_confirmation_bcc = true;
                s.options().settings.minimize_to_system_tray = false;
                s.options().settings.confirm_deletion = false;
                s.options().settings.save_to_quarantine = true;
                s.options().settings.generate_deletion_report = true;
                s.options().settings.generate_bouncing_report = false;
                s.accounts().accounts = {test::LiveAccount(*server, user)};
            },
            false, paths);
        Session& session = rig.program->session();
        CheckCycle& cycle = *session.cycle();
        rig.action(gui::MenuCommand::StopTimer)->trigger();
        rig.action(gui::MenuCommand::GetMailNow)->trigger();
        QCOMPARE(cycle.center().Count(), std::size_t{1});

        // The spam, wherever the verdict put it, selected and marked "D'n'B".
        gui::MessageCenterPage& page = *rig.window().MessageCenterView();
        ListView view =
            cycle.center().View(ListView::In)->Count() == 1 ? ListView::In : ListView::Out;
        gui::MessageListModel& model = *page.Model(view);
        QTreeView& list = *page.ReportView(view);
        list.selectionModel()->setCurrentIndex(
            model.mapFromSource(model.table().index(0, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const TTavMsg& spam = *cycle.center().MessageOf((*cycle.center().View(view))[0]);
        const std::optional<std::string> sender = FirstValidAddress(spam.From);
        QVERIFY2(sender, spam.From.c_str());
        const std::string subject = spam.Subject;
        BarButton(rig, "TBDelBounce", "D'n'B")->trigger();
        QVERIFY(spam.CheckforDeletion && spam.Checkforbounce);

        rig.action(gui::MenuCommand::DeleteSpam)->trigger();
        QVERIFY(test::ServerUidls(*server, user).empty());

        // The bouncer as it went out: no "From:", the null sender, top priority.
        const std::string account = user + "@example.org";
        const std::vector<std::string> got = test::ReceivedFor(smtp["INBOX"], account);
        QCOMPARE(got.size(), std::size_t{1});
        const std::string& bytes = got[0];
        QVERIFY2(bytes.starts_with("MAIL FROM:<>\nRCPT TO:<" + *sender + ">\nRCPT TO:<" + account +
                                   ">\nAUTH:\nTLS:no\n\n"),
                 bytes.c_str());
        const std::string headers = bytes.substr(0, bytes.find("\r\n\r\n") + 2);
        QVERIFY(headers.find("\r\nSender: Mail Delivery Subsystem on " + smtp["PLAIN"] + "\r\n") !=
                std::string::npos);
        QVERIFY(headers.find("\r\nTo: " + *sender + "\r\n") != std::string::npos);
        QVERIFY(headers.find(
                    "\r\nSubject: " + session.templates().CurrentName(TemplateKind::Rejection) +
                    "\r\n") != std::string::npos);
        QVERIFY(headers.find("\r\nX-Priority: 1\r\n") != std::string::npos);
        QVERIFY(headers.find("\nFrom:") == std::string::npos);

        // The Bouncing Center lists the deletion, its excerpt quarantined.
        rig.window().GoToPage(QStringLiteral("Bouncing Center"));
        auto* center = rig.window().findChild<gui::BouncingCenterPage*>();
        QVERIFY(center);
        QCOMPARE(center->List()->model()->rowCount(), 1);
        QCOMPARE(center->List()->model()->index(0, 3).data().toString().toStdString(), subject);
        QCOMPARE(session.bouncingCenter().list()[0].image, kIconExcerpt);

        // The exit writes the deletion report and opens it as a mail file.
        rig.opened.clear();
        rig.program->AtExit();
        QCOMPARE(rig.opened.size(), std::size_t{1});
        const std::string report = rig.opened[0];
        QVERIFY2(report.starts_with(paths.quarantineFolder + "Brennix' Orvel Deletion Report  "),
                 report.c_str());
        QVERIFY(report.ends_with(".eml"));
        QVERIFY(test::ReadFile(report).find("you asked Brennix' Orvel to delete \r\n1 message:") !=
                std::string::npos);
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::BouncingDovecotTest)
#include "bouncing_dovecot_test.moc"
