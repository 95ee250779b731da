// The "View Message" page on records built here: every message field shown
// as plain text in its declared charset, the forbidden words red and
// underlined by text formats, links opened only on a click, and the files
// "SAVE" and "OPEN" write.
#include "app/pages/viewer_page.hpp"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QtTest>
#include <filesystem>
#include <memory>

#include "../cycle/viewer_bench.hpp"
#include "app/bridge/message_list_model.hpp"
#include "cycle/quarantine.hpp"
#include "gui_test_main.hpp"
#include "mail/links.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// The viewer over a message center, and the page over the viewer.
struct PageRig : test::ViewerBench {
    // These are the personal lists the selection popup adds entries to.
    ListsModel lists;
    // The trailing slash makes parent_path() the mail-copies folder itself, which is the folder
    // the OPEN test expects the copy in and checks for 0700.
    std::string copyFolder = test::FreshFolder("copies") + "mail-copies/";
    // Records every Command the page requests; the callback returns true, so every request is
    // granted.
    std::vector<Command> asked;
    std::unique_ptr<gui::ViewerPage> page;

    PageRig() {
        page = std::make_unique<gui::ViewerPage>(gui::ViewerPage::Ports{
            viewer, lists, views, test::FreshFolder("app"), copyFolder, [this](Command c) {
                asked.push_back(c);
                return true;
            }});
    }
    ~PageRig() {
        // The page is destroyed before the viewer in the base, and the viewer's observer is
        // cleared afterwards, so nothing set on the viewer outlives the page.
        page.reset();
        viewer.SetObserver(nullptr);
    }
    template <class W>
    W* Find(const char* name) {
        // findChild returns nullptr for an unknown name, and Label dereferences the result, so a
        // misspelt widget name crashes the test rather than failing it.
        return page->findChild<W*>(QString::fromLatin1(name));
    }
    QString Label(const char* name) { return Find<QLabel>(name)->text(); }
};

std::string Bytes(const QByteArray& a) {
    // The explicit size keeps any embedded zero bytes that a C-string copy would cut off.
    return std::string(a.constData(), static_cast<std::size_t>(a.size()));
}

}  // namespace

class ViewerPageTest : public QObject {
    Q_OBJECT
  private slots:
    // A subject and a text in each charset mail commonly comes in read right.
    void charsets_data() {
        // Each row gives the charset, an encoded subject, raw body bytes and the text that every
        // field must show.
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("encodedSubject");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("windows-1251")
            << QByteArray("windows-1251") << QByteArray("=?windows-1251?B?z/Do4uXyIOzo8A==?=")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0")
            << QString::fromUtf8("Привет мир");
        QTest::newRow("koi8-r") << QByteArray("koi8-r")
                                << QByteArray("=?koi8-r?Q?=F0=D2=C9=D7=C5=D4_=CD=C9=D2?=")
                                << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2")
                                << QString::fromUtf8("Привет мир");
        QTest::newRow("iso-2022-jp")
            << QByteArray("ISO-2022-JP")
            << QByteArray("=?ISO-2022-JP?B?GyRCRnxLXDhsJE4lRiUtJTklSBsoQg==?=")
            << QByteArray(
                   "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39"
                   "\x25\x48\x1B\x28\x42")
            << QString::fromUtf8("日本語のテキスト");
        QTest::newRow("gb2312") << QByteArray("gb2312") << QByteArray("=?gb2312?B?xOO6w8rAvec=?=")
                                << QByteArray("\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7")
                                << QString::fromUtf8("你好世界");
        QTest::newRow("utf-8") << QByteArray("utf-8")
                               << QByteArray("=?utf-8?B?R3LDvMOfZSwgV2VsdA==?=")
                               << QByteArray(
                                      "Gr\xC3\xBC\xC3\x9F"
                                      "e, Welt")
                               << QString::fromUtf8("Grüße, Welt");
    }
    void charsets() {
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, encodedSubject);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        PageRig rig;
        // The From display name is an encoded-word built from base64 of the body bytes, so it must
        // decode to the same text as the subject and body.
        rig.File(
            {"From: =?" + Bytes(charset) + "?B?" + Bytes(body.toBase64()) + "?= <a@example.org>",
             "Subject: " + Bytes(encodedSubject),
             "Content-Type: text/plain; charset=\"" + Bytes(charset) + "\"", "", Bytes(body)},
            [&](TTavMsg& m) { m.Text = {Bytes(body)}; });
        rig.Show(0);
        QCOMPARE(rig.Label("LabelSubject"), shown);
        QCOMPARE(rig.Label("LabelFrom"), shown + " <a@example.org>");
        QCOMPARE(rig.Find<QTextEdit>("memo1")->toPlainText(), shown);
        QCOMPARE(rig.Find<QTextEdit>("RichEdit1")->toPlainText(), shown);
        QVERIFY(rig.Find<QPlainTextEdit>("memoMsgDetails")
                    ->toPlainText()
                    .startsWith("SUBJECT: " + shown));
        // The message lists show the subject and the sender the same way.
        const ListView filed = rig.center.lvin.Empty() ? ListView::Out : ListView::In;
        gui::MessageListModel list(rig.center, filed);
        QCOMPARE(list.index(0, 3).data().toString(), shown);
        QCOMPARE(list.index(0, 4).data().toString(), shown + " <a@example.org>");
    }

    // Markup in a message is the characters it is: nothing is read as rich
    // text, nothing loads; "&" in a menu caption is no shortcut mark.
    void message_fields_are_plain_text() {
        PageRig rig;
        const std::string markup = "<img src=file:///x>";
        rig.File({"From: <b>bold</b> <a@example.org>", "Subject: " + markup, "", "Go a&b now"},
                 [](TTavMsg& m) {
                     m.Text = {"<b>not bold</b> http://www.shop.example/?a&b"};
                     CollectLinks(m, JoinLines(m.Text));
                 });
        rig.Show(0);
        auto* subject = rig.Find<QLabel>("LabelSubject");
        QCOMPARE(subject->text(), QString::fromStdString(markup));
        // PlainText stops QLabel from auto-detecting markup in the subject.
        QCOMPARE(subject->textFormat(), Qt::PlainText);
        // The hint shows the same characters: markup goes in escaped.
        QVERIFY(!subject->toolTip().contains("<img"));
        // Tooltips are treated as rich text, so the subject must reach the tooltip HTML-escaped to
        // display its literal characters.
        QVERIFY(subject->toolTip().contains("&lt;img src=file:///x&gt;"));
        QCOMPARE(rig.Find<QTextEdit>("memo1")->toPlainText(),
                 QString("<b>not bold</b> http://www.shop.example/?a&b"));
        QVERIFY(!rig.Find<QTextEdit>("RichEdit1")->acceptRichText());
        QMenu* links = rig.Find<QMenu>("popHTMLlinks");
        QCOMPARE(links->actions().size(), 1);
        // QAction text treats a single & as a shortcut mark, so the caption doubles it, while
        // iconText keeps the link exactly as written.
        QCOMPARE(links->actions()[0]->text(), QString("http://www.shop.example/?a&&b"));
        QCOMPARE(links->actions()[0]->iconText(), QString("http://www.shop.example/?a&b"));
    }

    // The forbidden words that counted: red and underlined at their places,
    // found again in a text of multi-byte characters; the plain view has none.
    void forbidden_words_are_red_and_underlined() {
        PageRig rig;
        const std::string body = "\xF0\xD2\xC9 viagra \xCD\xC9\xD2\r\nCheap VIAGRA";
        rig.File({"Subject: x", "Content-Type: text/plain; charset=koi8-r", "", body},
                 [&](TTavMsg& m) {
                     m.Text = SplitLines(body);
                     m.BadWords.Add("viagra");
                 });
        rig.Show(0);
        auto* rich = rig.Find<QTextEdit>("RichEdit1");
        const QString text = rich->toPlainText();
        // In the shown text, VIAGRA starts at 21: "При viagra мир" is 14 characters, plus the
        // newline at 14, plus "Cheap " at 15 to 20.
        QCOMPARE(text, QString::fromUtf8("При viagra мир\nCheap VIAGRA"));
        auto formatAt = [&](QTextEdit* view, int position) {
            QTextCursor cursor(view->document());
            cursor.setPosition(position + 1);  // the format of the character before
            return cursor.charFormat();
        };
        // All six letters of each occurrence must be red and underlined.
        for (const int start : {4, 21}) {
            for (int i = start; i < start + 6; ++i) {
                const QTextCharFormat f = formatAt(rich, i);
                QCOMPARE(f.foreground().color(), QColor(255, 0, 0));
                QVERIFY(f.fontUnderline());
            }
            QVERIFY(!formatAt(rich, start - 1).fontUnderline());
            // The second occurrence ends the 27-character text, so start+6 equals size. The
            // neighbour checked is then start-2 instead of a character past the end.
            QVERIFY(
                !formatAt(rich, start + 6 < text.size() ? start + 6 : start - 2).fontUnderline());
        }
        // The plain view memo1 carries no highlight formats.
        QVERIFY(!formatAt(rig.Find<QTextEdit>("memo1"), 4).fontUnderline());
        // "Red" shows the highlighted view, and reads "Blue" then.
        QVERIFY(rich->isHidden());
        rig.Find<QPushButton>("btnRedtext")->click();
        QVERIFY(!rich->isHidden());
        QVERIFY(rig.Find<QTextEdit>("memo1")->isHidden());
        QCOMPARE(rig.Find<QPushButton>("btnRedtext")->text(), QString("Blue"));
        QCOMPARE(rig.Find<QComboBox>("cmbBadWords")->currentText(),
                 QString("1 listed expression(s)"));

        // The next message shows no red of this one, though a word of it
        // stood first, where the view's cursor rests.
        rig.File({"Subject: y", "", "x"}, [](TTavMsg& m) {
            m.Text = {"viagra first"};
            m.BadWords.Add("viagra");
        });
        rig.File({"Subject: z", "", "x"}, [](TTavMsg& m) { m.Text = {"clean text"}; });
        // Message 1's underline at 0 proves it was highlighted. The next message, "clean text",
        // must then have none of its 10 characters underlined.
        rig.Show(1);
        QVERIFY(formatAt(rich, 0).fontUnderline());
        rig.Show(2);
        for (int i = 0; i < 10; ++i) QVERIFY(!formatAt(rich, i).fontUnderline());
    }

    // A link opens only when the user clicks it in the "URLs" menu, in the
    // form the message wrote it ("www." gets "http://").
    void links_open_only_on_a_click() {
        PageRig rig;
        rig.File({"Subject: links", "", "x"}, [](TTavMsg& m) {
            m.Text = {"See www.Shop.example/a and http://two.example/b"};
            CollectLinks(m, JoinLines(m.Text));
        });
        rig.Show(0);
        auto* urls = rig.Find<QToolButton>("tlbtnHtmllinks");
        QVERIFY(urls->isEnabled());
        QMenu* menu = rig.Find<QMenu>("popHTMLlinks");
        // Opening the menu and moving through it with a key, then redisplaying the message, must
        // open no link.
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::keyClick(menu, Qt::Key_Down);
        menu->hide();
        rig.viewer.showCurrentMsg();
        QVERIFY(rig.views.opened.empty());
        QStringList captions;
        for (QAction* a : menu->actions()) captions << a->text();
        const qsizetype www = captions.indexOf("www.Shop.example/a");
        QVERIFY2(www >= 0, qPrintable(captions.join(", ")));
        menu->actions()[www]->trigger();
        QCOMPARE(rig.views.opened, (std::vector<std::string>{"http://www.Shop.example/a"}));
        QVERIFY(rig.asked.back() == Command::OpenLink);
    }

    // "Unsub." asks; the address goes to the clipboard only after Yes.
    void unsubscribe_asks_first() {
        PageRig rig;
        rig.File({"Subject: u", "", "x"}, [](TTavMsg& m) {
            m.AccountAddress = "me@example.org";
            m.Text = {"Leave: http://www.list.example/Unsub?id=1"};
            CollectLinks(m, JoinLines(m.Text));
        });
        rig.Show(0);
        auto* unsub = rig.Find<QPushButton>("btnunsub");
        QVERIFY(unsub->isEnabled());
        // Answers are consumed in order: the first click gets No and must do nothing, and the
        // second gets Yes.
        rig.prompt.answers = {Answer::No, Answer::Yes};
        unsub->click();
        QVERIFY(rig.views.opened.empty());
        QVERIFY(rig.views.clipboard.empty());
        unsub->click();
        QCOMPARE(rig.views.opened,
                 (std::vector<std::string>{"http://www.list.example/Unsub?id=1"}));
        // After Yes the link opens and the account's own address goes to the clipboard.
        QCOMPARE(rig.views.clipboard, (std::vector<std::string>{"me@example.org"}));
    }

    // "SAVE" writes the lines as fetched with CR LF; "OPEN" hands the mail
    // client a fresh 0600 file in a 0700 folder.
    void save_and_open_write_the_message() {
        PageRig rig;
        TTavMsg& m = rig.File({"Subject: Keep: me?", "", "line one", "line two"});
        rig.Show(0);
        const std::string target = test::FreshFolder("saved") + "chosen.eml";
        QString offeredName;
        // The asker stands in for the save dialog, and it records the file name the page suggests.
        rig.page->SetSavePathAsker([&](QWidget&, const SaveDialogSetup& setup, const QString&) {
            offeredName = QString::fromStdString(setup.suggestedName);
            return QString::fromStdString(target);
        });
        rig.Find<QPushButton>("ButtonSave")->click();
        // Fetched lines are joined with CR LF, and the last line gets a terminator too.
        QCOMPARE(test::ReadFile(target),
                 std::string("Subject: Keep: me?\r\n\r\nline one\r\nline two\r\n"));
        // The subject's ':' and '?' go through SubjectToFileName before ".eml" is appended.
        QCOMPARE(offeredName, QString::fromStdString(SubjectToFileName(m.Subject) + ".eml"));

        rig.Find<QPushButton>("ButtonOpen")->click();
        QCOMPARE(rig.views.opened.size(), std::size_t{1});
        const QUrl url(QString::fromStdString(rig.views.opened[0]));
        QVERIFY(url.isLocalFile());
        const fs::path copy = url.toLocalFile().toStdString();
        QCOMPARE(copy.parent_path(), fs::path(rig.copyFolder).parent_path());
        QCOMPARE(test::ReadFile(copy.string()), JoinLines(m.RawMail));
        // Masking with perms::all ignores file-type bits, so the file must be exactly owner
        // read/write and the folder exactly owner rwx.
        QVERIFY((fs::status(copy).permissions() & fs::perms::all) ==
                (fs::perms::owner_read | fs::perms::owner_write));
        QVERIFY((fs::status(rig.copyFolder).permissions() & fs::perms::all) ==
                fs::perms::owner_all);
        QCOMPARE(rig.prompt.Count(), std::size_t{0});
    }

    // The selection popup adds the selected text, made one line, to the
    // list each item names.
    void selection_popup_adds_to_the_personal_lists() {
        PageRig rig;
        rig.File({"Subject: s", "", "x"}, [](TTavMsg& m) { m.Text = {"buy cheap", "pills now"}; });
        rig.Show(0);
        auto* memo = rig.Find<QTextEdit>("memo1");
        QTextCursor cursor(memo->document());
        cursor.setPosition(4);
        // memo1 holds "buy cheap" and "pills now" as two blocks. Position 4 starts "cheap", the
        // break sits at 9 and "pills" ends at 15, and the entry added joins them as "cheap pills".
        cursor.setPosition(15, QTextCursor::KeepAnchor);  // "cheap\npills"
        memo->setTextCursor(cursor);
        QMenu* popup = rig.Find<QMenu>("PopmnBidtect");
        // Emitting the signal directly fills the popup for the current selection without a real
        // right-click.
        emit memo->customContextMenuRequested(QPoint(1, 1));
        popup->hide();
        // Maps each popup action index to the personal list it must add to.
        const std::pair<int, PersonalList> items[] = {{0, PersonalList::Forbidden},
                                                      {1, PersonalList::Protected},
                                                      {2, PersonalList::Overbid},
                                                      {3, PersonalList::Overtect}};
        for (const auto& [item, list] : items) {
            const std::size_t before = rig.lists.Entries(list).size();
            popup->actions()[item]->trigger();
            QCOMPARE(rig.lists.Entries(list).size(), before + 1);
            const StringList& entries = rig.lists.Entries(list);
            QVERIFY(std::find(entries.begin(), entries.end(), "cheap pills") != entries.end());
        }
        QVERIFY(rig.asked.back() == Command::EditPersonalLists);
        // Nothing selected: nothing added.
        cursor.clearSelection();
        memo->setTextCursor(cursor);
        const std::size_t before = rig.lists.Forbidden().size();
        popup->actions()[0]->trigger();
        QCOMPARE(rig.lists.Forbidden().size(), before);
    }

    // The verdict panel: its caption, hint and colour; a click turns the mark.
    void verdict_panel_shows_and_turns_the_deletion_mark() {
        PageRig rig;
        TTavMsg& m = rig.File({"Subject: [90] spam", "", "x"});
        rig.Show(0);
        auto* panel = rig.Find<QPushButton>("DCReason");
        QVERIFY(m.CheckforDeletion);
        // The caption is the message's Percentage followed by "%".
        QCOMPARE(panel->text(), QString::fromStdString(std::to_string(m.Percentage) + "%"));
        // The button is reddish while the deletion mark is set; one click clears the mark, turns
        // it green-grey and asks for MarkMessages.
        QCOMPARE(panel->palette().color(QPalette::Button), QColor(255, 128, 128));
        panel->click();
        QVERIFY(!m.CheckforDeletion);
        QCOMPARE(panel->palette().color(QPalette::Button), QColor(192, 220, 192));
        QVERIFY(rig.asked.back() == Command::MarkMessages);
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::ViewerPageTest)
#include "viewer_page_test.moc"
