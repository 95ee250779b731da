// The dialog of OrvelWiz: its pages on a stack whose tabs are hidden, the
// page's help text above it, a picture beside it, and the three buttons.
// Every rule lives in setup::WizardModel; the dialog shows the model and
// forwards the user's clicks and typing to it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "setup/wizard_model.hpp"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace orvel {
class Prompt;
namespace store {
class SettingsStore;
}
}  // namespace orvel

namespace orvel::gui {

// What the dialog works with; the program gives the user's, a test its own.
struct WizardContext {
    setup::ImportResult imported;
    StringList clients;                       // the client box's entries
    store::SettingsStore* store = nullptr;    // not owned; null: saving fails and says so
    std::string programFolder;                // where orvel's list files live
    Prompt* prompt = nullptr;                 // not owned; null: message boxes
    std::function<std::string()> startOrvel;  // empty text when it started
};

class TWizardForm : public QDialog {
    Q_OBJECT
  public:
    explicit TWizardForm(WizardContext context = {}, QWidget* parent = nullptr);
    ~TWizardForm() override;

    const setup::WizardModel& Model() const { return model_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape answers like "&Finish".
    void reject() override;

  private:
    void BuildPages();
    QWidget* ImportPage();
    QWidget* KeyAccountPage();
    QWidget* MoreAccountsPage();
    QWidget* CheckListPage(const char* name, const char* title, const char* const* items,
                           std::size_t count, std::vector<bool>& ticks, const char* advice);
    QWidget* PhilosophyPage();
    QWidget* ProtectAnywherePage();
    QWidget* OvertectPage();
    QWidget* SmtpPage();
    QWidget* DeliveryPage();
    QWidget* FinalPage();
    QLineEdit* AddField(QWidget& page, const char* caption, const char* name, const char* sample);

    void ShowPage();
    void ShowKeyFields();
    void ShowOvertect();
    void AddOvertectEntry();

    WizardContext context_;
    setup::WizardModel model_;
    std::unique_ptr<Prompt> ownPrompt_;
    bool closed_ = false;

    QLabel* hint_ = nullptr;
    QLabel* picture_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
    QTreeWidget* importList_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QComboBox* emailer_ = nullptr;
    QListWidget* overtect_ = nullptr;
    QLineEdit* overtectText_ = nullptr;
    QLineEdit* smtp_ = nullptr;
    QRadioButton* incremental_ = nullptr;
};

// The dialog for this user: the accounts their mail clients know, the
// installed clients, their store and program folder, and orvel beside it.
std::unique_ptr<TWizardForm> MakeUserWizard(store::SettingsStore* store);

}  // namespace orvel::gui
