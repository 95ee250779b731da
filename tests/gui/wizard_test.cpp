// OrvelWiz's dialog on real widgets, offscreen: the import list from the
// user's mail clients, the copies at "&Next >>", the masked password, the
// SMTP field, the override-protect list, the two questions at the end, and
// orvel started on the store the wizard wrote.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest/QtTest>

#include "app/main_window/main_window.hpp"
#include "config/store_layout.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "platform/paths.hpp"
#include "platform/scripted_prompt.hpp"
#include "setup/import_fixtures.hpp"
#include "store/reg_file.hpp"
#include "store/settings_store.hpp"
#include "wizard/main_window.hpp"

namespace {

using orvel::Answer;
using orvel::ScriptedPrompt;
using orvel::gui::TWizardForm;
using orvel::gui::WizardContext;
using orvel::setup::WizardPage;

// A user with a Thunderbird profile pair, an Evolution account and the
// account keys of a Windows .reg in their store.
struct WizardRig {
    // The path is kept as a string as well as opened below, because the finish test closes the
    // store and hands the same file to orvel. It must be declared before store, since members are
    // initialised in declaration order.
    std::string storePath = orvel::test::FreshFolder("store") + "store.sqlite";
    std::unique_ptr<orvel::store::SettingsStore> store =
        orvel::store::SettingsStore::Open(storePath);
    // Given to the wizard as its program folder. The tests later look there for list files the
    // wizard may or may not have written.
    std::string folder = orvel::test::FreshFolder("app");
    // Answers are consumed in order, one per question the wizard asks, and every question asked is
    // recorded in shown.
    ScriptedPrompt prompt;
    // Counts calls to the context's startOrvel. The lambda captures this, so the count belongs to
    // this rig object only.
    int starts = 0;
    // Declared last so it is destroyed first, before the prompt and the store it was given
    // pointers to.
    std::unique_ptr<TWizardForm> wizard;

    // With withAccounts false nothing is written to the fresh home and no .reg is imported, so
    // LoadAccounts finds no account and the wizard opens on the key account page.
    explicit WizardRig(bool withAccounts = true) {
        // A home of its own, so no test sees the mail clients of another.
        const std::string home = orvel::test::FreshFolder("home");
        // HOME must be set before ImportPlaces::ForUser runs below, so the places are looked for
        // under this rig's own folder.
        qputenv("HOME", QByteArray::fromStdString(home));
        if (withAccounts) {
            orvel::setup::test_support::WriteThunderbirdFolder(home);
            orvel::store::ImportReg(*store, orvel::setup::test_support::kWindowsAccountsReg);
        }
        WizardContext c;
        // Accounts come from both the files under home and the imported store keys. With accounts
        // this gives the five rows the first test counts.
        c.imported = orvel::setup::LoadAccounts(orvel::setup::ImportPlaces::ForUser(), store.get());
        c.clients = {"Thunderbird", "Evolution"};
        c.store = store.get();
        c.programFolder = folder;
        c.prompt = &prompt;
        // An empty string is returned, so the start reports no failure text.
        c.startOrvel = [this] {
            ++starts;
            return std::string();
        };
        wizard = std::make_unique<TWizardForm>(std::move(c));
        wizard->show();
    }
    // Closing a visible wizard asks the two end questions. Two Noes mean nothing is saved and
    // orvel is not started. A wizard the test already closed is skipped.
    ~WizardRig() {
        // Leaving the test must not ask anything.
        if (wizard->isVisible()) {
            prompt.answers = {Answer::No, Answer::No};
            wizard->close();
        }
    }

    // qFatal stops the whole test program rather than failing one check, so a renamed widget is
    // noticed at once.
    template <typename W>
    W& Find(const char* name) {
        W* w = wizard->findChild<W*>(QString::fromUtf8(name));
        if (!w) qFatal("no widget %s", name);
        return *w;
    }
    void Click(const char* button) {
        QTest::mouseClick(&Find<QPushButton>(button), Qt::LeftButton);
    }
    QString Text(const char* field) { return Find<QLineEdit>(field).text(); }
    // The text is cleared and entered through key events, not setText, so the form sees the change
    // as typed by the user. The SMTP test depends on this.
    void Type(const char* field, const QString& text) {
        QLineEdit& edit = Find<QLineEdit>(field);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, text);
    }
    // The stacked widget's current index is cast straight to WizardPage, so the enum's order must
    // match the order of the pages.
    WizardPage Page() {
        return static_cast<WizardPage>(Find<QStackedWidget>("PageControl1").currentIndex());
    }
    // The page must lie ahead of the current one and Next must stay enabled until it is reached.
    void GoTo(WizardPage page) {
        while (Page() != page) Click("btnNext");
    }
    // Reads one value of the numbered account key "#n". It returns "(none)" when no such account
    // was written and "?" when the key exists without that value. For example, Slot(3, ...) giving
    // "(none)" shows that only two accounts were saved.
    std::string Slot(int n, const char* value) {
        const auto key = store->OpenKey(
            orvel::store::Root::CurrentUser,
            std::string(orvel::config::kAccountsKey) + "\\#" + std::to_string(n), false);
        return key ? store->ReadString(*key, value).value_or("?") : "(none)";
    }
};

}  // namespace

class WizardTest : public QObject {
    Q_OBJECT
  private slots:
    // With accounts the import page comes first, its Previous button is disabled, and every row
    // starts unticked, so nothing is imported unless the user ticks it.
    void import_page_lists_the_accounts_found_and_comes_first() {
        WizardRig rig;
        QCOMPARE(rig.Page(), WizardPage::Import);
        QVERIFY(rig.Find<QLabel>("hintLabel").text().startsWith("The Wizard has detected"));
        QVERIFY(!rig.Find<QPushButton>("btnPrevious").isEnabled());
        QVERIFY(rig.Find<QPushButton>("btnNext").isDefault());
        QTreeWidget& list = rig.Find<QTreeWidget>("importList");
        QCOMPARE(list.headerItem()->text(0), QStringLiteral("Email Address"));
        QCOMPARE(list.headerItem()->text(3), QStringLiteral("Origin"));
        QCOMPARE(list.topLevelItemCount(), 5);  // three Thunderbird rows, two Windows rows
        QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("pop.home.example:1110"));
        QCOMPARE(list.topLevelItem(2)->text(3), QStringLiteral("Outlook Expr."));
        QCOMPARE(list.topLevelItem(4)->text(0), QStringLiteral("bob@work.example"));
        QCOMPARE(list.topLevelItem(4)->text(3), QStringLiteral("MS Outlook"));
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            QCOMPARE(list.topLevelItem(i)->checkState(0), Qt::Unchecked);

        // Without accounts the import page is not part of the sequence.
        rig.prompt.answers = {Answer::No, Answer::No};
        // Closing asks the two end questions, so both answers are queued first. The first rig's
        // destructor then finds its wizard hidden and asks nothing.
        rig.wizard->close();
        WizardRig none(false);
        QCOMPARE(none.Page(), WizardPage::KeyAccount);
        QVERIFY(none.Find<QLabel>("hintLabel").text().startsWith("This wizard will help you"));
        QVERIFY(!none.Find<QPushButton>("btnPrevious").isEnabled());
    }

    // Ticking row 2 makes the key account page take that row's address, server and user when Next
    // is clicked.
    void the_ticked_row_fills_the_key_account_at_every_next() {
        WizardRig rig;
        rig.Find<QTreeWidget>("importList").topLevelItem(2)->setCheckState(0, Qt::Checked);
        rig.Click("btnNext");
        QCOMPARE(rig.Page(), WizardPage::KeyAccount);
        QVERIFY(rig.Find<QPushButton>("btnPrevious").isEnabled());
        QCOMPARE(rig.Text("editAddress"), QStringLiteral("bob@work.example"));
        QCOMPARE(rig.Text("editServer"), QStringLiteral("mail.work.example"));
        QCOMPARE(rig.Text("editUser"), QStringLiteral("bob"));
        // The samples are shown, never held as text; the password is masked.
        QLineEdit& password = rig.Find<QLineEdit>("editPassword");
        QCOMPARE(password.echoMode(), QLineEdit::Password);
        QCOMPARE(password.text(), QString());
        QCOMPARE(password.placeholderText(), QStringLiteral("My_password, please fill in!"));
        // The hand edit is lost after Next and Previous, because the ticked row fills the fields
        // again at every Next.
        rig.Type("editUser", "typed by hand");
        rig.Click("btnNext");
        rig.Click("btnPrevious");
        QCOMPARE(rig.Text("editUser"), QStringLiteral("bob"));
        // The mailer box shows the first of the context's clients.
        QCOMPARE(rig.Find<QComboBox>("comboEmailer").currentText(), QStringLiteral("Thunderbird"));
    }

    // Without accounts the wizard opens on the key account page, so the POP server can be typed
    // before going on. The SMTP field copies it only until the user types there.
    void the_smtp_field_follows_the_pop_server_until_typed_in() {
        WizardRig rig(false);
        rig.Type("editServer", "pop.mine.example");
        rig.GoTo(WizardPage::Smtp);
        QCOMPARE(rig.Text("editSmtp"), QStringLiteral("pop.mine.example"));
        rig.Type("editSmtp", "smtp.mine.example");
        rig.Click("btnNext");
        rig.Click("btnPrevious");
        QCOMPARE(rig.Text("editSmtp"), QStringLiteral("smtp.mine.example"));
    }

    void pages_show_their_hints_and_pictures() {
        WizardRig rig(false);
        QLabel& picture = rig.Find<QLabel>("picture");
        // QPixmap has no equality operator, so pictures are compared as QImage.
        const QImage first = picture.pixmap().toImage();
        QVERIFY(!first.isNull());
        rig.GoTo(WizardPage::Philosophy);
        QCOMPARE(rig.Find<QLabel>("hintLabel").text(), QString());
        QVERIFY(picture.pixmap().toImage() != first);
        rig.Click("btnNext");
        QVERIFY(picture.pixmap().toImage() == first);
        rig.GoTo(WizardPage::Final);
        QVERIFY(!rig.Find<QPushButton>("btnNext").isEnabled());
    }

    // The second add differs only in case and is refused, so the count stays at start + 1. The row
    // to delete is found by its text, because the list already holds entries.
    void override_protect_list_adds_and_deletes() {
        WizardRig rig(false);
        rig.GoTo(WizardPage::Overtect);
        QListWidget& list = rig.Find<QListWidget>("overtectList");
        const int start = list.count();
        rig.Type("editOvertect", "Acme Supplies");
        rig.Click("btnAdd");
        QCOMPARE(list.count(), start + 1);
        rig.Type("editOvertect", "ACME SUPPLIES");
        rig.Click("btnAdd");
        QCOMPARE(list.count(), start + 1);
        QCOMPARE(list.findItems("Acme Supplies", Qt::MatchExactly).size(), 1);
        // The list gets focus and a current row so that Delete removes that row.
        list.setFocus();
        list.setCurrentRow(list.row(list.findItems("Acme Supplies", Qt::MatchExactly).front()));
        QTest::keyClick(&list, Qt::Key_Delete);
        QCOMPARE(list.count(), start);
        QVERIFY(list.findItems("Acme Supplies", Qt::MatchExactly).isEmpty());
    }

    void no_then_yes_starts_orvel_and_changes_nothing() {
        WizardRig rig;
        // The whole store is exported as .reg text so that any change at all would show in the
        // comparison at the end.
        const std::string before = orvel::store::ExportAllReg(*rig.store);
        // No to saving, Yes to running: orvel starts once, the store stays identical and no
        // AddTect.orvel is written.
        rig.prompt.answers = {Answer::No, Answer::Yes};
        QTest::keyClick(rig.wizard.get(), Qt::Key_Escape);  // Escape answers like "&Finish"
        QVERIFY(!rig.wizard->isVisible());
        QCOMPARE(rig.prompt.shown.size(), size_t(2));
        QCOMPARE(rig.prompt.shown[0].text, std::string("Save your personal settings?"));
        QCOMPARE(rig.prompt.shown[1].text, std::string("Run Brennix' Orvel Guard now?"));
        QCOMPARE(rig.starts, 1);
        QVERIFY(orvel::store::ExportAllReg(*rig.store) == before);
        QVERIFY(!QFile::exists(QString::fromStdString(rig.folder + "AddTect.orvel")));
    }

    // Rows 0 and 3 are ticked. The password typed on the key account page goes to the first ticked
    // account. Yes then No saves without starting orvel.
    void finish_saves_and_orvel_shows_the_accounts() {
        WizardRig rig;
        QTreeWidget& list = rig.Find<QTreeWidget>("importList");
        list.topLevelItem(0)->setCheckState(0, Qt::Checked);  // Thunderbird, over SSL
        list.topLevelItem(3)->setCheckState(0, Qt::Checked);  // dan, from the .reg
        rig.Click("btnNext");
        rig.Type("editPassword", "s3cret");
        rig.GoTo(WizardPage::Final);
        rig.prompt.answers = {Answer::Yes, Answer::No};
        rig.Click("btnFinish");
        QVERIFY(!rig.wizard->isVisible());
        QCOMPARE(rig.prompt.Count("message"), size_t(0));
        QCOMPARE(rig.starts, 0);
        QCOMPARE(rig.Slot(1, "Post Office"), std::string("pop.secure.example"));
        QCOMPARE(rig.Slot(1, "Connection Security"), std::string("TLS"));
        QCOMPARE(rig.Slot(2, "Full Address"), std::string("dan@winhome.example"));
        // Only two rows were ticked, so there is no third account key.
        QCOMPARE(rig.Slot(3, "Full Address"), std::string("(none)"));
        // The store is closed here so that orvel can open the same file through paths.storePath.
        rig.store.reset();

        // Empty personal list files are written into the wizard's program folder, which becomes
        // orvel's app path below.
        for (const char* list :
             {"Forbidden.orvel", "Protected.orvel", "Overbid.orvel", "Overtect.orvel"})
            orvel::test::WriteFile(rig.folder + list, "");
        orvel::SessionPaths paths = orvel::test::FreshProgramPaths();
        paths.appPath = rig.folder;
        paths.storePath = rig.storePath;
        orvel::test::ProgramRig orvel({}, false, paths);
        orvel.window().GoToPage(QStringLiteral("Account Data"));
        auto* address = orvel.window().findChild<QLineEdit*>(QStringLiteral("fullAddress"));
        QVERIFY(address);
        QCOMPARE(address->text(), QStringLiteral("Ann \"A\" \u00e9@secure.example"));
        // orvel's accounts come back in slot order: index 0 is slot 1, index 1 is slot 2.
        const auto& accounts = orvel.program->session().accounts().accounts;
        QCOMPARE(accounts.at(0).password, std::string("s3cret"));
        QVERIFY(accounts.at(0).included);
        QCOMPARE(accounts.at(1).full_address, std::string("dan@winhome.example"));
        QCOMPARE(accounts.at(1).post_office, std::string("pop.winhome.example:1110"));
        // The mailto: entries of the desktop's accounts reached orvel's list.
        const auto& overtect = orvel.program->session().lists().Overtect();
        QVERIFY(std::find(overtect.begin(), overtect.end(), "mailto:ann@home.example") !=
                overtect.end());
    }

    // A failed import is reported in a message once the dialog is shown. QTRY_COMPARE keeps
    // processing events until that message has been counted or the wait times out.
    void an_import_that_failed_is_told_once_the_dialog_shows() {
        ScriptedPrompt prompt;
        WizardContext c;
        c.imported.failed = true;
        c.prompt = &prompt;
        TWizardForm wizard(std::move(c));
        wizard.show();
        QTRY_COMPARE(prompt.Count("message"), size_t(1));
        QCOMPARE(prompt.shown[0].text, std::string(orvel::setup::kImportFailedMessage));
        prompt.answers = {Answer::No, Answer::No};
        wizard.close();
    }

    // An empty string from startSetupWizard means no message. A non-empty one is shown as the
    // message text. failure is captured by reference, so changing it between triggers changes what
    // the second call returns.
    void orvels_set_up_wizard_item_starts_the_wizard() {
        orvel::test::ProgramRig orvel;
        int starts = 0;
        std::string failure;
        orvel.window().startSetupWizard = [&] {
            ++starts;
            return failure;
        };
        QAction* item = orvel.action(orvel::gui::MenuCommand::SetupWizard);
        QVERIFY(item);
        QVERIFY(!item->isVisible());  // a hidden item, as it always was
        item->trigger();
        QCOMPARE(starts, 1);
        QCOMPARE(orvel.prompt.Count("message"), size_t(0));
        failure = "OrvelWiz: No such file or directory";
        item->trigger();
        QCOMPARE(starts, 2);
        QCOMPARE(orvel.prompt.Count("message"), size_t(1));
        QCOMPARE(orvel.prompt.shown.back().text, failure);
    }
};

ORVEL_GUI_TEST_MAIN(WizardTest)
#include "wizard_test.moc"
