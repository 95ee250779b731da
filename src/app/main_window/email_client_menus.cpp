/*
 * Keeps the main window's e-mail client menus and the account page's client list in step with the
 * session's client entries. Rebuild reloads the entries, refills every menu with one checkable
 * action per client in an exclusive group, and hands the names to the account page. Each menu
 * ticks the account's chosen client again just before it opens. Starting or adding a client asks
 * the allowed callback first and does nothing when it says no.
 */
#include "app/main_window/email_client_menus.hpp"

#include <QActionGroup>
#include <QMenu>

#include "app/dialogs/add_client_dialog.hpp"
#include "app/pages/account_page.hpp"
#include "session/session.hpp"

namespace orvel::gui {

namespace {

// A menu caption shows "&" as typed.
QString MenuCaption(const std::string& name) {
    // Doubling each ampersand shows it literally: "A & B" appears as typed instead of underlining
    // the space after it.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

EmailClientMenus::EmailClientMenus(Session& session, AccountPage* accountPage,
                                   std::vector<QMenu*> menus, std::function<bool(Command)> allowed,
                                   QWidget* parent)
    : QObject(parent),
      session_(session),
      accountPage_(accountPage),
      menus_(std::move(menus)),
      allowed_(std::move(allowed)),
      parent_(parent) {
    for (QMenu* menu : menus_)
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { TickChosen(menu); });
    Rebuild();
}

void EmailClientMenus::Rebuild() {
    session_.Getemailclientlist();
    for (QMenu* menu : menus_) Fill(menu);
    if (accountPage_) {
        QStringList names;
        for (const std::string& n : session_.emailClients().Names())
            names << QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
        accountPage_->SetEmailClients(names);
    }
}

void EmailClientMenus::Fill(QMenu* menu) {
    menu->clear();
    // The group makes the client actions exclusive, so at most one is ticked in this menu.
    auto* group = new QActionGroup(menu);
    const std::vector<EmailClient>& clients = session_.emailClients().Clients();
    for (std::size_t i = 0; i < clients.size(); ++i) {
        QAction* a = menu->addAction(MenuCaption(clients[i].name));
        a->setCheckable(true);
        group->addAction(a);
        // The action captures the client's index, not its name, so it starts whichever entry sits
        // at that position in the session's list.
        connect(a, &QAction::triggered, this, [this, i] {
            if (allowed_(Command::StartEmailClient)) session_.StartEmailClient(i);
        });
    }
}

void EmailClientMenus::TickChosen(QMenu* menu) {
    // The tick marks the account's client, when it is among the entries.
    const StringList names = session_.emailClients().Names();
    const std::string& chosen = session_.accounts().form.emailer;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setChecked(i < static_cast<qsizetype>(names.size()) &&
                             names[static_cast<std::size_t>(i)] == chosen);
}

void EmailClientMenus::AddClient() {
    if (!allowed_(Command::AddEmailClient)) return;
    AddClientDialog dialog(session_.store(), parent_);
    dialog.exec();
    // Rebuild runs whatever the dialog's result, so the menus are reloaded even when the dialog is
    // dismissed.
    Rebuild();
}

}  // namespace orvel::gui
