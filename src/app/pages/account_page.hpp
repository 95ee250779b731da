// The "Account Data" page: the 25 account tabs over one shared form, and
// the account profiles.
//
// The page shows the account book and forwards every action of the user to
// it; it refreshes on every notice of the book, so whatever changed the book
// (the check cycle showing an account, a profile menu) shows here too.
// Beyond the form of old, the page offers the account's connection security
// and "Test account", a login that counts the waiting messages.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "config/accounts.hpp"
#include "pop3/tav_pop.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace orvel {
class Prompt;
namespace store {
class SettingsStore;
}
}  // namespace orvel

namespace orvel::gui {

class AccountPage : public QWidget, public config::AccountsObserver {
    Q_OBJECT

  public:
    // `store` receives the profiles and "Save Current Account Data Now!"
    // at once; null: a page that changes the book only. Not owned.
    AccountPage(config::AccountBook& book, store::SettingsStore* store, Prompt& prompt,
                QWidget* parent = nullptr);
    ~AccountPage() override;

    void AccountsChanged(config::AccountsPart part) override;

    // "Use Profile..." for the "&File" menu, with Ctrl+F1 to Ctrl+F9; kept
    // up to date with the profiles.
    QMenu* UseProfileMenu() { return &useProfileMenu_; }
    // Fills `menu` with the profiles, e.g. the tray's "Use Profile" as it pops up.
    void FillProfileMenu(QMenu& menu, config::ProfileMenuPlace place);
    // The e-mail client entries the client box offers.
    void SetEmailClients(const QStringList& names);
    // The sub-pages "Accounts" and "Profiles".
    void ShowAccountsSubPage();
    void ShowProfilesSubPage();
    // How long each connect, send and receive of "Test account" may wait.
    void SetTestTimeout(int milliseconds) { testTimeoutMs_ = milliseconds; }

  signals:
    // "Current Profile: " and the profile in force, for the section header.
    void profileCaptionChanged(const QString& caption);

  private:
    config::AccountBook& book_;
    store::SettingsStore* store_;
    Prompt& prompt_;
    int testTimeoutMs_ = TTavPOP::kDefaultTimeOut;
    bool refreshing_ = false;  // the page writing its own controls: no user edit

    QTabWidget* subPages_ = nullptr;
    QTabBar* accountTabs_ = nullptr;
    QLineEdit* fullAddress_ = nullptr;
    QLineEdit* postOffice_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QComboBox* emailer_ = nullptr;
    QCheckBox* callClient_ = nullptr;
    QComboBox* security_ = nullptr;
    QCheckBox* included_ = nullptr;
    QPushButton* saveAccount_ = nullptr;
    QPushButton* testAccount_ = nullptr;
    QLabel* testResult_ = nullptr;

    QComboBox* profileBox_ = nullptr;
    QPushButton* newProfile_ = nullptr;
    QPushButton* saveProfile_ = nullptr;
    QPushButton* deleteProfile_ = nullptr;
    QListWidget* profileChecks_ = nullptr;
    QMenu useProfileMenu_;

    QWidget* BuildAccountsPage();
    QWidget* BuildProfilesPage();
    void RefreshTable();
    void RefreshForm();
    void RefreshProfiles();

    // The user's actions, forwarded to the book.
    void EditForm(const std::function<void(config::AccountForm&)>& edit);
    void ChooseSecurity(int index);
    void SaveAccount();
    void TestAccount();
    void UseProfile(const QString& name);
    void ReportStoreFailure(bool ok, const std::string& what);
};

}  // namespace orvel::gui
