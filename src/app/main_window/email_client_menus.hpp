// The e-mail client menus of the main window: the "Email Client" tool
// button's drop-down and the "Other Email Client..." submenu (one radio item
// per client), "Add an Email Client", and the account form's client box.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "cycle/command_gate.hpp"

class QMenu;

namespace orvel {
class Session;
}

namespace orvel::gui {

class AccountPage;

class EmailClientMenus : public QObject {
    Q_OBJECT
  public:
    // `allowed` asks the command gate; `menus` are filled with the clients.
    EmailClientMenus(Session& session, AccountPage* accountPage, std::vector<QMenu*> menus,
                     std::function<bool(Command)> allowed, QWidget* parent);

    // `Getemailclientlist`: the entries built again, the menus and the
    // account form's box refilled.
    void Rebuild();
    // "Add an Email Client": the dialog, then the entries built again.
    void AddClient();

  private:
    Session& session_;
    AccountPage* accountPage_;
    std::vector<QMenu*> menus_;
    std::function<bool(Command)> allowed_;
    QWidget* parent_;

    void Fill(QMenu* menu);
    void TickChosen(QMenu* menu);
};

}  // namespace orvel::gui
