// The "Account Data" page on a real account book and settings store: what
// the book holds shows in the controls, what the user types reaches the book
// (marked edited) and, saved, the store; "Test account" logs in to the
// private Dovecot with the fields as typed.
#include "app/pages/account_page.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QtTest>
#include <memory>

#include "config/accounts.hpp"
#include "config/options.hpp"
#include "config/store_layout.hpp"
#include "cycle/live_support.hpp"
#include "gui_test_main.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/dovecot_server.hpp"
#include "store/settings_store.hpp"

namespace {

using orvel::Answer;
using orvel::ScriptedPrompt;
using orvel::config::Account;
using orvel::config::AccountBook;
using orvel::gui::AccountPage;
using orvel::store::SettingsStore;

// Each call opens a store in a fresh folder, so every test starts from an empty book.
std::unique_ptr<SettingsStore> FreshStore() {
    return SettingsStore::Open(orvel::test::FreshFolder("store") + "store.sqlite");
}

// A book loaded from `store` as orvel loads it at start, and its page.
struct Loaded {
    // Members are destroyed in reverse order, so the page goes first, before the book and prompt
    // it was built on.
    ScriptedPrompt prompt;
    AccountBook book;
    std::unique_ptr<AccountPage> page;

    explicit Loaded(SettingsStore& store) {
        // The book is loaded as at start. Any warning goes to the scripted prompt, which the tests
        // inspect.
        orvel::config::GetAccoundata(store, book, prompt);
        page = std::make_unique<AccountPage>(book, &store, prompt);
    }
    template <class W>
    W& Find(const char* name) {
        W* w = page->findChild<W*>(name);
        // A missing control stops the run with its name instead of dereferencing null.
        if (!w) qFatal("no control %s", name);
        return *w;
    }
    QLineEdit& Field(const char* name) { return Find<QLineEdit>(name); }
    // The user chooses tab `tab` (a click on its header does the same).
    void ChooseTab(int tab) { Find<QTabBar>("accountTabs").setCurrentIndex(tab); }
    // The user types `text` over the field's content.
    void Type(const char* field, const QString& text) {
        // Selecting all and pressing Backspace, then typing key by key, sends real key events. The
        // page's edit handlers therefore fire as for a user.
        QLineEdit& f = Field(field);
        f.selectAll();
        QTest::keyClick(&f, Qt::Key_Backspace);
        QTest::keyClicks(&f, text);
    }
};

// Account `n` with every field given, the password with characters the
// scrambling wraps around.
Account Full(int n) {
    // Fields vary with n. The port is 1100+n. Odd n calls the client ("-1"). n divisible by 3 is
    // included. Security follows n%4: 0 STARTTLS, 1 TLS, 2 None, 3 empty.
    Account a;
    a.number = n;
    const std::string s = std::to_string(n);
    a.full_address = "user" + s + "@example.org";
    a.post_office = "pop" + s + ".example.org:" + std::to_string(1100 + n);
    a.user = "login" + s;
    // The password holds UTF-8 bytes and "~", so it must survive the store round trip unchanged.
    a.password = "p\xc3\xa4ss~" + s;
    a.emailer = "Client " + s;
    a.email_called = n % 2 ? "-1" : "0";
    a.included = n % 3 == 0;
    a.security = n % 4 == 0 ? "STARTTLS" : n % 4 == 1 ? "TLS" : n % 4 == 2 ? "None" : "";
    return a;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

class AccountPageTest : public QObject {
    Q_OBJECT
  private slots:
    void a_fresh_book_shows_empty_tabs() {
        auto store = FreshStore();
        Loaded l(*store);
        auto& tabs = l.Find<QTabBar>("accountTabs");
        // 25 tabs titled "#1" to "#25". The first and last are checked for empty controls. An
        // empty security value shows as "Automatic".
        QCOMPARE(tabs.count(), 25);
        QCOMPARE(tabs.tabText(24), QString("#25"));
        QCOMPARE(tabs.currentIndex(), 0);
        for (int tab : {0, 24}) {
            l.ChooseTab(tab);
            for (const char* f : {"fullAddress", "postOffice", "user", "password"})
                QCOMPARE(l.Field(f).text(), QString());
            QCOMPARE(l.Find<QComboBox>("emailer").currentText(), QString());
            QVERIFY(!l.Find<QCheckBox>("callClient").isChecked());
            QVERIFY(!l.Find<QCheckBox>("included").isChecked());
            QCOMPARE(l.Find<QComboBox>("security").currentText(), QString("Automatic"));
        }
        QCOMPARE(l.Field("password").echoMode(), QLineEdit::Password);
        QCOMPARE(l.Find<QComboBox>("profileBox").currentText(),
                 QString(orvel::config::kStandardProfile));
        QVERIFY(l.page->UseProfileMenu()->actions().isEmpty());
        QVERIFY(!l.book.edited);
        QVERIFY(l.prompt.shown.empty());
    }

    void a_full_book_shows_each_value_in_its_control() {
        auto store = FreshStore();
        {
            Loaded writer(*store);
            for (int n = 1; n <= 25; ++n) QVERIFY(writer.book.SetAccount(Full(n)));
            QVERIFY(orvel::config::SaveAccountdata(*store, writer.book));
            // Eleven profiles, the tenth in force: only nine get a shortcut.
            auto profiles =
                store->OpenKey(orvel::store::Root::CurrentUser, orvel::config::kProfilesKey, true);
            for (int p = 1; p <= 11; ++p)
                QVERIFY(
                    store->WriteString(*profiles, "P" + std::to_string(p), p == 10 ? "0110" : "1"));
            auto settings =
                store->OpenKey(orvel::store::Root::CurrentUser, orvel::config::kSettingsKey, true);
            QVERIFY(store->WriteString(*settings, "Current Account", "P10"));
        }
        Loaded l(*store);
        QSignalSpy caption(l.page.get(), &AccountPage::profileCaptionChanged);
        for (int tab = 0; tab < 25; ++tab) {
            l.ChooseTab(tab);
            const Account& a = l.book.accounts[static_cast<std::size_t>(tab)];
            const Account want = Full(tab + 1);
            QCOMPARE(l.Field("fullAddress").text(), Q(want.full_address));
            QCOMPARE(l.Field("postOffice").text(), Q(want.post_office));
            QCOMPARE(l.Field("user").text(), Q(want.user));
            QCOMPARE(l.Field("password").text(), Q(want.password));
            QCOMPARE(l.Find<QComboBox>("emailer").currentText(), Q(want.emailer));
            QCOMPARE(l.Find<QCheckBox>("callClient").isChecked(), want.email_called == "-1");
            // The profile in force decides for the accounts it covers: 2 and 3 of the first four.
            QCOMPARE(l.Find<QCheckBox>("included").isChecked(),
                     tab < 4 ? tab == 1 || tab == 2 : want.included);
            QCOMPARE(l.Find<QCheckBox>("included").isChecked(), a.included);
            const char* security[] = {"STARTTLS", "TLS from the start (port 995)", "None",
                                      "Automatic"};
            // Full's n%4 maps to index (tab+1)%4: n=1 gives "TLS from the start (port 995)", and
            // n=3's empty value gives "Automatic".
            QCOMPARE(l.Find<QComboBox>("security").currentText(), QString(security[(tab + 1) % 4]));
        }
        QVERIFY(l.prompt.shown.empty());  // showing is no edit
        QVERIFY(!l.book.edited);

        auto& box = l.Find<QComboBox>("profileBox");
        QCOMPARE(box.count(), 11);
        QCOMPARE(box.currentText(), QString("P10"));
        auto& checks = l.Find<QListWidget>("profileChecks");
        QCOMPARE(checks.count(), 4);
        QCOMPARE(checks.item(1)->text(), QString("#2 [user2@example.org]"));
        QCOMPARE(checks.item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(checks.item(1)->checkState(), Qt::Checked);
        // One action per profile. Only the first nine get Ctrl+F1 to Ctrl+F9. The tenth, in force,
        // is checked and has no shortcut.
        const QList<QAction*> menu = l.page->UseProfileMenu()->actions();
        QCOMPARE(menu.size(), 11);
        QCOMPARE(menu[0]->shortcut(), QKeySequence("Ctrl+F1"));
        QCOMPARE(menu[8]->shortcut(), QKeySequence("Ctrl+F9"));
        QVERIFY(menu[9]->shortcut().isEmpty());
        QVERIFY(menu[9]->isChecked() && !menu[0]->isChecked());

        // "Use Profile..." applies the profile: the box, the ticks, the caption.
        menu[0]->trigger();
        QCOMPARE(box.currentText(), QString("P1"));
        QCOMPARE(l.Find<QListWidget>("profileChecks").count(), 1);
        QVERIFY(l.book.accounts[0].included);
        QCOMPARE(caption.last().at(0).toString(), QString("Current Profile: P1"));
        l.ChooseTab(0);
        QVERIFY(l.Find<QCheckBox>("included").isChecked());
    }

    // Whatever way the user edits, the book knows the form is edited, and a
    // turn to another page or sub-page does not forget it.
    void typing_marks_the_account_edited_and_saving_keeps_it() {
        auto store = FreshStore();
        {
            Loaded l(*store);
            l.page->show();
            l.ChooseTab(2);
            l.Type("postOffice", "pop.typed.example.org");
            QVERIFY(l.book.edited);
            QCOMPARE(l.book.form.post_office, std::string("pop.typed.example.org"));
            l.page->ShowProfilesSubPage();
            l.page->hide();
            l.page->show();
            l.page->ShowAccountsSubPage();
            QVERIFY(l.book.edited);

            // A tab change asks; Yes keeps what was typed in the account.
            l.Type("user", "typed");
            l.prompt.answers = {Answer::Yes};
            l.ChooseTab(4);
            QCOMPARE(l.prompt.shown.size(), std::size_t(1));
            QCOMPARE(l.prompt.shown[0].text, std::string(orvel::config::kSaveEditedQuestion));
            QVERIFY(!l.book.edited);
            QCOMPARE(l.book.accounts[2].user, std::string("typed"));

            // Every field and box, then "Save Current Account Data Now!".
            l.ChooseTab(2);
            l.Type("fullAddress", "typed@example.org");
            l.Type("password", "secret");
            auto& emailer = l.Find<QComboBox>("emailer");
            emailer.lineEdit()->selectAll();
            QTest::keyClicks(emailer.lineEdit(), "Evolution");
            QTest::mouseClick(&l.Find<QCheckBox>("callClient"), Qt::LeftButton);
            // activated is emitted directly with index 2. The handler takes the choice from the
            // signal's index.
            emit l.Find<QComboBox>("security").activated(2);  // STARTTLS
            QVERIFY(l.book.edited);
            QTest::mouseClick(&l.Find<QPushButton>("saveAccount"), Qt::LeftButton);
            QVERIFY(!l.book.edited);
            QVERIFY(l.prompt.shown.size() == 1);  // saved without a complaint
        }
        Loaded again(*store);
        const Account& a = again.book.accounts[2];
        QCOMPARE(a.full_address, std::string("typed@example.org"));
        QCOMPARE(a.post_office, std::string("pop.typed.example.org"));
        QCOMPARE(a.user, std::string("typed"));
        QCOMPARE(a.password, std::string("secret"));
        QCOMPARE(a.emailer, std::string("Evolution"));
        QCOMPARE(a.email_called, std::string("-1"));
        QCOMPARE(a.security, std::string("STARTTLS"));
        again.ChooseTab(2);
        QCOMPARE(again.Field("user").text(), QString("typed"));
    }

    // "None" lets the password out in clear: only after a warning.
    void no_encryption_only_after_a_warning() {
        // Setting the index then emitting activated mimics the drop-down. No restores "Automatic"
        // with an empty form value and no edit. Yes keeps "None" and marks the form edited.
        auto store = FreshStore();
        Loaded l(*store);
        auto& security = l.Find<QComboBox>("security");
        const int none = security.findText("None");
        for (Answer answer : {Answer::No, Answer::Yes}) {
            l.prompt.answers = {answer};
            security.setCurrentIndex(none);  // what the drop-down does before telling
            emit security.activated(none);
            QCOMPARE(l.prompt.shown.back().text, std::string(orvel::config::kNoSecurityWarning));
            const bool taken = answer == Answer::Yes;
            QCOMPARE(security.currentText(), QString(taken ? "None" : "Automatic"));
            QCOMPARE(l.book.form.security, std::string(taken ? "None" : ""));
            QCOMPARE(l.book.edited, taken);
        }
    }

    // Fails rather than skips without Dovecot. The user gets 3 messages, and ORVEL_CA_FILE is set
    // to the server's CA file. The cases cover the plain port, the STARTTLS port, a wrong password
    // and an empty server.
    void test_account_logs_in_to_the_private_dovecot() {
        std::string why;
        const orvel::test::DovecotServer* s = orvel::test::DovecotServer::Get(&why);
        if (!s) QFAIL(("no Dovecot: " + why).c_str());
        const std::string user = orvel::test::UniqueUserName("page");
        QVERIFY(s->AddUser(user, "pw", 3));
        qputenv("ORVEL_CA_FILE", QByteArray::fromStdString(s->caFile));
        const QString plain = Q(orvel::test::PlainPostOffice(*s));
        const QString stls = Q(s->host + ":" + std::to_string(s->stlsPort));

        auto store = FreshStore();
        Loaded l(*store);
        l.page->SetTestTimeout(10000);
        l.page->show();
        l.ChooseTab(1);
        l.Type("fullAddress", Q(user) + "@example.org");
        l.Type("user", Q(user));
        struct Case {
            QString server;
            const char* password;
            QStringList said;
            QStringList unsaid;
        } cases[] = {
            {plain, "pw", {"account #2", "3 message(s) waiting", "NOT encrypted"}, {"pw"}},
            {stls, "pw", {"3 message(s) waiting", "encrypted (TLS)"}, {"NOT"}},
            {plain, "wrong", {"login", "refused"}, {"waiting", "wrong"}},
            {"", "pw", {"account #2 has no server or user"}, {}},
        };
        auto& button = l.Find<QPushButton>("testAccount");
        auto& result = l.Find<QLabel>("testResult");
        for (const Case& c : cases) {
            l.Type("postOffice", c.server);
            l.Type("password", c.password);
            QTest::mouseClick(&button, Qt::LeftButton);
            for (const QString& word : c.said)
                QVERIFY2(result.text().contains(word), qPrintable(c.server + ": " + result.text()));
            for (const QString& word : c.unsaid)
                QVERIFY2(!result.text().contains(word), qPrintable(result.text()));
            QVERIFY(button.isEnabled());
        }
        QCOMPARE(result.textFormat(), Qt::PlainText);
        // The test tried the form as typed; nothing was saved by it.
        QVERIFY(l.book.edited);
        QCOMPARE(l.book.accounts[1].user, std::string());
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output is included right after.
ORVEL_GUI_TEST_MAIN(AccountPageTest)
#include "account_page_test.moc"
