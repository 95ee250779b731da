// The "View Message" page in the running program, after F5 against the
// private Dovecot: corpus spam with its forbidden words highlighted, mail in
// five charsets read right, "SAVE" writing the bytes the server holds, and
// the viewer's bars marking the shown message.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest/QtTest>

#include "app/pages/viewer_page.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_support.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "pop3/dovecot_server.hpp"

namespace orvel {

namespace {

constexpr int kFirstSpam = 2500;  // the corpus: 2500 ham, then the spam
// The test account receives kSpams corpus messages starting at index kFirstSpam, plus one mail per
// charset row, and the check must count exactly that many.
constexpr int kSpams = 6;

// The encodedSubject is an RFC 2047 encoded-word, body holds raw bytes in that charset, and the
// subject label and the plain body view must both show the given text.
struct CharsetMail {
    const char* charset;
    const char* encodedSubject;
    const char* body;
    const char* shown;  // UTF-8
};
// Each row's index goes into its Message-ID as a single digit, and the test reads back one
// character, so this table must stay under ten rows.
const CharsetMail kCharsetMails[] = {
    {"windows-1251", "=?windows-1251?B?z/Do4uXyIOzo8A==?=", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0",
     "Привет мир"},
    {"koi8-r", "=?koi8-r?Q?=F0=D2=C9=D7=C5=D4_=CD=C9=D2?=", "\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2",
     "Привет мир"},
    {"ISO-2022-JP", "=?ISO-2022-JP?B?GyRCRnxLXDhsJE4lRiUtJTklSBsoQg==?=",
     "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x1B\x28\x42",
     "日本語のテキスト"},
    {"gb2312", "=?gb2312?B?xOO6w8rAvec=?=", "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7", "你好世界"},
    {"utf-8", "=?utf-8?B?R3LDvMOfZSwgV2VsdA==?=",
     "Gr\xC3\xBC\xC3\x9F"
     "e, Welt",
     "Grüße, Welt"},
};

// Writes mail i as a CR LF .eml with 8bit transfer encoding and a Message-ID beginning "<charset-"
// plus i, which the viewer loop uses to find the row again.
std::string CharsetMailFile(std::size_t i) {
    const CharsetMail& mail = kCharsetMails[i];
    // A fresh folder per call lets every mail use the same file name without overwriting another.
    const std::string path = test::FreshFolder("mail") + "charset.eml";
    test::WriteFile(path, std::string("From: friend@example.org\r\nTo: me@example.org\r\n") +
                              "Subject: " + mail.encodedSubject + "\r\nMessage-ID: <charset-" +
                              std::to_string(i) + "@example.org>\r\nMIME-Version: 1.0\r\n" +
                              "Content-Type: text/plain; charset=\"" + mail.charset +
                              "\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + mail.body + "\r\n");
    return path;
}

// The stored message as the server hands it out: CR LF lines.
std::string WithCrLf(const std::string& stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Adds CR only before an LF that lacks one, so existing CR LF pairs are kept single:
        // "a\nb\r\n" becomes "a\r\nb\r\n".
        if (stored[i] == '\n' && (i == 0 || stored[i - 1] != '\r')) out += '\r';
        out += stored[i];
    }
    // A last line with no terminator gets CR LF; empty input stays empty.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    return out;
}

QTextCharFormat FormatAt(QTextEdit& view, int position) {
    QTextCursor cursor(view.document());
    // charFormat gives the format of the character before the cursor, so position+1 reads the
    // character at position.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

}  // namespace

class ViewerPageDovecotTest : public QObject {
    Q_OBJECT
  private slots:
    // This test needs the live server fixture; QVERIFY(server) fails at once when none is running.
    void viewerShowsWhatTheCheckFetched() {
        const test::DovecotServer* server = test::LiveServer();
        QVERIFY(server);
        const std::string user = test::UniqueUserName("viewer");
        QVERIFY(server->AddUser(user, "pw", kSpams, kFirstSpam));
        std::vector<std::string> files;
        for (std::size_t i = 0; i < std::size(kCharsetMails); ++i)
            files.push_back(CharsetMailFile(i));
        QVERIFY(server->AddFiles(user, files));
        SessionPaths paths = test::FreshProgramPaths();
        test::CopyListFiles(paths.appPath);
        test::ProgramRig rig(
            [&](Session& s) {
                s.options().settings.minimize_to_system_tray = false;
                s.accounts().accounts = {test::LiveAccount(*server, user)};
            },
            false, paths);
        CheckCycle& cycle = *rig.program->session().cycle();
        // Stopping the timer first leaves the menu command as the only check. The count compared
        // right after it shows that the check finishes inside trigger().
        rig.action(gui::MenuCommand::StopTimer)->trigger();
        rig.action(gui::MenuCommand::GetMailNow)->trigger();
        const std::size_t count = kSpams + std::size(kCharsetMails);
        QCOMPARE(cycle.center().Count(), count);

        ViewerModel* viewer = rig.window().viewerModel();
        QVERIFY(viewer);
        auto* page = rig.window().findChild<gui::ViewerPage*>();
        QVERIFY(page);
        // The check turned the viewer to its first message through the
        // cycle's viewer port.
        QCOMPARE(viewer->CurrentIndex(), 0);
        auto* from = page->findChild<QLabel*>("LabelFrom");
        QVERIFY(from->text() != QString::fromStdString(kNoMessageLine));
        auto* rich = page->findChild<QTextEdit*>("RichEdit1");

        int highlighted = 0;
        std::size_t charsetsRead = 0;
        // Charset mails are recognised by their Message-ID, and everything else is treated as spam
        // from the corpus.
        for (std::size_t i = 0; i < count; ++i) {
            viewer->SetCurrentIndex(static_cast<int>(i));
            const ViewerContent& c = viewer->showCurrentMsg();
            const std::string& id = c.messageId;
            if (const std::size_t at = id.find("<charset-"); at != std::string::npos) {
                // at+9 skips the nine characters of "<charset-" to land on the index digit. For
                // example "<charset-3@…" selects row 3.
                const CharsetMail& mail = kCharsetMails[static_cast<std::size_t>(id[at + 9] - '0')];
                QCOMPARE(page->findChild<QLabel*>("LabelSubject")->text(),
                         QString::fromUtf8(mail.shown));
                QCOMPARE(page->findChild<QTextEdit*>("memo1")->toPlainText().trimmed(),
                         QString::fromUtf8(mail.shown));
                ++charsetsRead;
                continue;
            }
            // A spam: each forbidden word that counted is red and underlined.
            if (c.highlights.empty()) continue;
            const QString text = rich->toPlainText();
            for (const TextSpan& span : c.highlights) {
                // Highlight spans index into the joined text of c.text, so each word is cut from
                // that text and then must reappear in the shown text, compared case-insensitively.
                const std::string word = JoinLines(c.text).substr(span.start, span.length);
                const qsizetype at =
                    text.indexOf(QString::fromStdString(word), 0, Qt::CaseInsensitive);
                QVERIFY2(at >= 0, word.c_str());
            }
            const TextSpan& first = c.highlights.front();
            const std::string before = JoinLines(c.text).substr(0, first.start);
            // The shown document holds LF-only lines, so CRs are removed from the preceding text
            // before counting. For example "ab\r\ncd" gives position 5, not 6.
            const int position =
                static_cast<int>(QString::fromStdString(before).remove('\r').size());
            const QTextCharFormat format = FormatAt(*rich, position);
            QCOMPARE(format.foreground().color(), QColor(255, 0, 0));
            QVERIFY(format.fontUnderline());
            ++highlighted;
        }
        QCOMPARE(charsetsRead, std::size(kCharsetMails));
        // At least one spam in the check must have counted a forbidden word, or the highlight
        // checks above proved nothing.
        QVERIFY2(highlighted > 0, "no corpus spam of the check counted a forbidden word");

        // "SAVE" writes the first spam's bytes as the server holds them.
        viewer->SetCurrentIndex(0);
        viewer->showCurrentMsg();
        const std::string target = test::FreshFolder("saved") + "spam.eml";
        page->SetSavePathAsker([&](QWidget&, const SaveDialogSetup&, const QString&) {
            return QString::fromStdString(target);
        });
        page->findChild<QPushButton*>("ButtonSave")->click();
        const std::string saved = test::ReadFile(target);
        const std::string held = WithCrLf(test::CorpusMessageAsStored(kFirstSpam));
        QVERIFY(!saved.empty());
        // The saved file must equal the center's raw mail joined into one string.
        QCOMPARE(saved, JoinLines(cycle.center().MutterGetItem(0)->RawMail));
        // The check fetched the message whole or its first lines: either way
        // byte for byte what the server holds.
        QVERIFY2(held.compare(0, saved.size(), saved) == 0,
                 "the saved bytes differ from the server's");
        QVERIFY(saved.find("\r\n") != std::string::npos);

        // The markers bar marks the shown message; a bounce takes the current
        // rejection template.
        auto* markers = rig.window().findChild<QToolBar*>("tlbrviewdelbnc");
        // Action 2 marks the message for bounce without deletion. It must also copy the current
        // rejection template's name and text onto the message.
        markers->actions()[2]->trigger();  // "B no D"
        TTavMsg& shown = *cycle.center().MutterGetItem(0);
        QVERIFY(shown.Checkforbounce);
        QVERIFY(!shown.CheckforDeletion);
        TemplatesPort& templates = rig.program->session().templates();
        QCOMPARE(shown.Bouncecategory, templates.CurrentName(TemplateKind::Rejection));
        QCOMPARE(shown.Bouncelines, templates.CurrentText(TemplateKind::Rejection));
        QVERIFY(markers->actions()[2]->isChecked());
        auto* viewerBar = rig.window().findChild<QToolBar*>("TLBRMsgviewer");
        QCOMPARE(viewerBar->actions()[4]->text(), QString("Keep"));
        viewerBar->actions()[2]->trigger();  // "Next"
        QCOMPARE(viewer->CurrentIndex(), 1);
        // Stepping to the next message must not show any prompt whose text contains "message".
        QCOMPARE(rig.prompt.Count("message"), std::size_t{0});
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::ViewerPageDovecotTest)
#include "viewer_page_dovecot_test.moc"
