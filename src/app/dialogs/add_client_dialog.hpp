// "Add an Email Client": a program name and its command line, stored as a
// client of the settings store's machine-wide client key.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvel::store {
class SettingsStore;
}

namespace orvel::gui {

class AddClientDialog : public QDialog {
    Q_OBJECT
  public:
    // `store` may be null: "Add" then writes nothing.
    AddClientDialog(store::SettingsStore* store, QWidget* parent = nullptr);

    QLineEdit* ProgramName() const { return name_; }
    QLineEdit* CommandLine() const { return commandLine_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* BrowseButton() const { return browse_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    store::SettingsStore* store_;
    QLineEdit* name_ = nullptr;
    QLineEdit* commandLine_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace orvel::gui
