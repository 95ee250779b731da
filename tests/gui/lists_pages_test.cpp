// The "List Center" and "Address Book(s)" pages and the e-mail client menus
// on the real main window, offscreen.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QtTest>
#include <filesystem>

#include "app/dialogs/add_client_dialog.hpp"
#include "app/pages/address_books_page.hpp"
#include "app/pages/list_center_page.hpp"
#include "contacts/email_clients.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "session/session.hpp"
#include "store/settings_store.hpp"

namespace orvel {

namespace {

// Turns Qt text into std::string so it can be compared with the core's std::string values and
// StringList entries.
std::string S(const QString& s) { return s.toStdString(); }

// Gathers the text of every item of a list widget in row order, giving what the user sees as a
// StringList to compare with the core's list.
StringList Shown(const QListWidget* box) {
    StringList out;
    for (int i = 0; i < box->count(); ++i) out.push_back(S(box->item(i)->text()));
    return out;
}

// Desktop services for a page built alone: each URL it is asked to open is appended to the
// caller's list, and the clipboard, client start and bouncer loading do nothing, so a double-click
// can be checked without a desktop.
class RecordingServices : public DesktopServices {
  public:
    explicit RecordingServices(StringList& opened) : opened_(opened) {}
    void SetClipboard(const std::string&) override {}
    void OpenUrl(const std::string& url) override { opened_.push_back(url); }
    void StartEmailClient() override {}
    void LoadBouncers() override {}

  private:
    // Held by reference, so the caller's list must outlive these services.
    StringList& opened_;
};

}  // namespace

class ListsPagesTest : public QObject {
    Q_OBJECT
  private slots:
    // Before any page is visited, the Forbidden group's title already carries the size of the
    // session's Forbidden list, in the form " Current FORBIDDEN [n] ".
    void countersShowTheCountsFromTheStart() {
        test::ProgramRig rig;
        auto* page = rig.window().findChild<gui::ListCenterPage*>();
        QCOMPARE(S(page->Group(PersonalList::Forbidden)->title()),
                 " Current FORBIDDEN [" +
                     std::to_string(rig.program->session().lists().Forbidden().size()) + "] ");
    }

    void listCenterCommands() {
        // The rig hands the session to this callback, which sets all four lists and then calls
        // UpdateListNbs.
        test::ProgramRig rig([](Session& s) {
            s.lists().SetEntries(PersonalList::Forbidden, {"alpha", "Beta", "gamma"});
            s.lists().SetEntries(PersonalList::Protected, {"beta"});
            s.lists().SetEntries(PersonalList::Overbid, {});
            s.lists().SetEntries(PersonalList::Overtect, {});
            s.lists().UpdateListNbs();
        });
        rig.window().GoToPage(QStringLiteral("List Center"));
        auto* page = rig.window().findChild<gui::ListCenterPage*>();
        QVERIFY(page);
        ListsModel& lists = rig.program->session().lists();
        auto* forbidden = page->Box(PersonalList::Forbidden);
        auto* protectedBox = page->Box(PersonalList::Protected);
        QCOMPARE(Shown(forbidden), (StringList{"alpha", "Beta", "gamma"}));
        QCOMPARE(S(page->Group(PersonalList::Forbidden)->title()), " Current FORBIDDEN [3] ");
        QCOMPARE(S(page->TextBox()->text()), std::string(kListCenterBoxText));

        // The text box and its buttons: added once, a case variant refused.
        auto button = [&](const char* caption) {
            for (QPushButton* b : page->findChildren<QPushButton*>())
                if (b->text() == QLatin1String(caption)) return b;
            return static_cast<QPushButton*>(nullptr);
        };
        // "Casino" is added to Overbid; the following "casino" differs only in case and is
        // refused, so the list and its title count stay at one entry.
        page->TextBox()->setText(QStringLiteral("Casino"));
        QTest::mouseClick(button("Ban Anywhere"), Qt::LeftButton);
        page->TextBox()->setText(QStringLiteral("casino"));
        QTest::mouseClick(button("Ban Anywhere"), Qt::LeftButton);
        QCOMPARE(lists.Overbid(), StringList{"Casino"});
        QCOMPARE(Shown(page->Box(PersonalList::Overbid)), StringList{"Casino"});
        QCOMPARE(S(page->Group(PersonalList::Overbid)->title()), " OVERRIDE Forbid [1] ");

        // A click on an entry copies it into the text box.
        const QRect second = forbidden->visualItemRect(forbidden->item(1));
        QTest::mouseClick(forbidden->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(S(page->TextBox()->text()), "Beta");

        // A drop of three entries: the ones the target lacks move, the
        // others stay selected in the source.
        forbidden->selectAll();
        protectedBox->DropFrom(*forbidden);
        QCOMPARE(lists.Forbidden(), StringList{"Beta"});
        QCOMPARE(lists.Protected(), (StringList{"alpha", "beta", "gamma"}));
        QCOMPARE(Shown(forbidden), StringList{"Beta"});
        QCOMPARE(forbidden->SelectedRows(), std::vector<std::size_t>{0});
        QCOMPARE(S(page->Group(PersonalList::Protected)->title()), " Current PROTECTED [3] ");
        // A drop on the list it came from changes nothing.
        forbidden->DropFrom(*forbidden);
        QCOMPARE(lists.Forbidden(), StringList{"Beta"});

        // The Delete key and "Delete Selection".
        protectedBox->SelectRows({0, 2});
        protectedBox->setFocus();
        QTest::keyClick(protectedBox, Qt::Key_Delete);
        QCOMPARE(lists.Protected(), StringList{"beta"});
        QCOMPARE(Shown(protectedBox), StringList{"beta"});
        forbidden->SelectRows({0});
        // The button is found by its object name, not its caption, and removes the selected row 0
        // of Forbidden, its only entry.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("DeleteListeInterdite")),
                          Qt::LeftButton);
        QVERIFY(lists.Forbidden().empty());
        QCOMPARE(S(page->Group(PersonalList::Forbidden)->title()), " Current FORBIDDEN [0] ");

        // A change made elsewhere (the viewer's selection popup) shows here too.
        lists.AddSelection(PersonalList::Forbidden, "lottery\r\nwin");
        QCOMPARE(Shown(forbidden), StringList{"lottery win"});
    }

    void addressBooksPageReloadsWhenShown() {
        // HOME is the test's own fresh folder, so the vCard file written under Contacts is the
        // only address book content there is.
        const std::string home = getenv("HOME");
        std::filesystem::create_directories(home + "/Contacts");
        test::WriteFile(home + "/Contacts/a.vcf",
                        "BEGIN:VCARD\nFN:Ann & Co\nEMAIL:ann@example.com\nEND:VCARD\n"
                        "BEGIN:VCARD\nFN:Bob\nEMAIL:bob@example.com\nEND:VCARD\n");
        // Book 0 is ticked in the options through the rig's callback, yet the page's caption still
        // shows nothing loaded until the page is shown.
        test::ProgramRig rig([](Session& s) { s.options().address_books.SetTicked(0, true); });
        auto* page = rig.window().findChild<gui::AddressBooksPage*>();
        QVERIFY(page);
        // The start loaded the books while none was ticked.
        QCOMPARE(S(page->Caption()->text()), "0 addresses protected");
        // Showing the page reloads it: the ticked book gives two rows, and the first row names its
        // book "MS Outlook" and shows the card's name.
        rig.window().GoToPage(QStringLiteral("Address Book(s)"));
        QCOMPARE(S(page->Caption()->text()), "2 addresses protected");
        QCOMPARE(page->Rows()->topLevelItemCount(), 2);
        QCOMPARE(S(page->Rows()->topLevelItem(0)->text(0)), "MS Outlook");
        QCOMPARE(S(page->Rows()->topLevelItem(0)->text(1)), "Ann & Co");
        // The verdict consults what was loaded.
        QCOMPARE(rig.program->session().addressBooks().Addresses(),
                 (StringList{"ann@example.com", "bob@example.com"}));

        // Unticking the book and reloading empties the rows.
        page->BookList()->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!rig.program->session().options().address_books.Ticked(0));
        QTest::mouseClick(page->ReloadButton(), Qt::LeftButton);
        QCOMPARE(S(page->Caption()->text()), "0 addresses protected");
        QCOMPARE(page->Rows()->topLevelItemCount(), 0);
    }

    void addressRowsAndBooksOpenThroughTheDesktop() {
        const std::string folder = test::FreshFolder("cards");
        test::WriteFile(folder + "a.vcf",
                        "BEGIN:VCARD\nFN:Ann\nEMAIL:ann@example.com\nEND:VCARD\n");
        // A page built without the main window, given its books, options, a loader reading cards
        // from the fresh folder, and the recording services.
        AddressBookPlaces places;
        places.contactsFolder = folder;
        AddressBooks books;
        config::Options options;
        StringList opened;
        gui::AddressBooksPage page(
            books, options, [&] { books.LoadOutlook(true, false, places); },
            std::make_unique<RecordingServices>(opened));
        page.Reload();
        QTreeWidget* rows = page.Rows();
        // No row chosen yet: a double-click opens nothing.
        emit rows->itemDoubleClicked(rows->topLevelItem(0), 0);
        QVERIFY(opened.empty());
        // With a current row, its double-click opens a mailto URL for the row's address, and a
        // double-click on the book opens its folder as a file URL, in that order.
        rows->setCurrentItem(rows->topLevelItem(0));
        emit rows->itemDoubleClicked(rows->topLevelItem(0), 0);
        emit page.BookList()->itemDoubleClicked(page.BookList()->item(0));
        QCOMPARE(opened, (StringList{"mailto:ann@example.com", "file://" + folder}));
    }

    void addClientDialogStoresTheClient() {
        // A settings store in a fresh folder, so the client list read back holds only what this
        // dialog adds.
        auto store = store::SettingsStore::Open(test::FreshFolder("dlg") + "s.sqlite");
        gui::AddClientDialog dialog(store.get());
        dialog.show();
        // A click into the program name field selects all of its text.
        QTest::mouseClick(dialog.ProgramName(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(dialog.ProgramName()->selectedText(), dialog.ProgramName()->text());
        dialog.ProgramName()->setText(QStringLiteral("My Mail"));
        dialog.CommandLine()->setText(QStringLiteral("/opt/my mail/bin/mail"));
        QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());  // it stays open for the next client
        const EmailClientList list = Getemailclientlist(store.get(), {});
        QCOMPARE(list.clients.size(), std::size_t{1});
        QCOMPARE(list.clients[0].name, "My Mail");
        // A command line containing a space is stored wrapped in double quotes.
        QCOMPARE(list.clients[0].commandLine, "\"/opt/my mail/bin/mail\"");
    }

    void emailClientMenusStartTheChosenClient() {
        // Only the test's own applications are offered.
        const std::string apps = test::FreshFolder("xdg-data");
        // XDG_DATA_DIRS points at the fresh folder, so the two desktop entries written below are
        // the only mail clients found.
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(apps));
        std::filesystem::create_directories(apps + "applications");
        const std::string out = test::FreshFolder("started") + "args";
        // The Exec line runs sh with a script that echoes its first argument into the output file;
        // "x" fills $0 and "a b" becomes $1, so a correct start writes "a b" and a newline.
        test::WriteFile(apps + "applications/writer.desktop",
                        "[Desktop Entry]\nType=Application\nName=Writer & Mail\n"
                        "Exec=sh -c \"echo \\\\\"\\\\$1\\\\\" > " +
                            out +
                            "\" x \"a b\" %u\n"
                            "MimeType=x-scheme-handler/mailto;\n");
        test::WriteFile(
            apps + "applications/gone.desktop",
            "[Desktop Entry]\nType=Application\nName=Gone Mail\nExec=/nonexistent/mail %u\n"
            "MimeType=x-scheme-handler/mailto;\n");
        test::ProgramRig rig;
        auto* button =
            rig.window().findChild<QToolButton*>(QStringLiteral("ToolButtonEmailClient"));
        QVERIFY(button && button->menu());
        const QList<QAction*> items = button->menu()->actions();
        // The ampersand in "Writer & Mail" is doubled in the menu text so Qt does not read it as a
        // shortcut marker.
        QCOMPARE(items.size(), 2);
        QCOMPARE(S(items[0]->text()), "Gone Mail");
        QCOMPARE(S(items[1]->text()), "Writer && Mail");
        // The OtherEmailClient command's menu offers the same two clients.
        QCOMPARE(rig.action(gui::MenuCommand::OtherEmailClient)->menu()->actions().size(), 2);

        // A client that cannot start is reported.
        items[0]->trigger();
        // Starting the entry whose program path does not exist raises exactly one message, joining
        // the notice and the system's error with a carriage return.
        QCOMPARE(rig.prompt.Count("message"), 1u);
        QCOMPARE(rig.prompt.shown.back().text,
                 "Program not found! Please edit the settings store!\r/nonexistent/mail: No such "
                 "file or directory");

        // F7 starts the account's client, with its arguments, without a shell.
        rig.program->session().accounts().form.emailer = "Writer";
        rig.action(gui::MenuCommand::CurrentEmailer)->trigger();
        std::string written;
        // The client starts in its own process, so the file is polled every 10 ms, up to 300
        // times, until it exists and is not empty.
        for (int i = 0; i < 300 && written.empty(); ++i) {
            QTest::qWait(10);
            if (std::filesystem::exists(out) && std::filesystem::file_size(out) > 0)
                written = test::ReadFile(out);
        }
        QCOMPARE(written, "a b\n");
        // A successful start adds no message; the count stays at the earlier one.
        QCOMPARE(rig.prompt.Count("message"), 1u);

        // A client name that is no entry starts nothing.
        rig.program->session().accounts().form.emailer = "Elsewhere";
        rig.action(gui::MenuCommand::CurrentEmailer)->trigger();
        // An emailer name that matches no entry starts nothing and raises no new message either.
        QCOMPARE(rig.prompt.Count("message"), 1u);
    }
};

}  // namespace orvel

// Runs the test class under the isolated HOME, settings store, XDG and runtime folders set up by
// the shared entry point.
ORVEL_GUI_TEST_MAIN(orvel::ListsPagesTest)
#include "lists_pages_test.moc"
