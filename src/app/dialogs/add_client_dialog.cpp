/*
 * Builds a modal dialog with two line edits that start with hint text and a browse button that
 * fills the command line from a file picker. Its Add button stores the name and command line
 * through AddEmailClient when a store was given. The dialog filters mouse presses on both edits so
 * that each press selects the edit's whole text.
 */
#include "app/dialogs/add_client_dialog.hpp"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "contacts/email_clients.hpp"

namespace orvel::gui {

AddClientDialog::AddClientDialog(store::SettingsStore* store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("FrmAddClient"));
    setWindowTitle(QStringLiteral("Brennix' Orvel - Add an Email client"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // The hint is the field's real text, not a placeholder, so Add stores it as it stands if the
    // user never replaces it.
    name_ = new QLineEdit(QStringLiteral("Enter program name here"), this);
    name_->setObjectName(QStringLiteral("EditProgramName"));
    commandLine_ = new QLineEdit(
        QStringLiteral("Command Line - click on the button on my right to add it automatically"),
        this);
    commandLine_->setObjectName(QStringLiteral("EditCommandLine"));
    browse_ = new QPushButton(QStringLiteral("..."), this);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(new QLabel(QStringLiteral("Program Name"), this), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Command Line"), this), 1, 0);
    grid->addWidget(commandLine_, 1, 1);
    grid->addWidget(browse_, 1, 2);
    grid->addWidget(add_, 2, 1);
    grid->addWidget(cancel, 2, 2);
    // A press on a field selects all of it, so typing replaces the hint.
    name_->installEventFilter(this);
    commandLine_->installEventFilter(this);

    connect(browse_, &QPushButton::clicked, this, [this] {
        // Programs here have no extension: no filter.
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), QStringLiteral("/usr/bin"));
        // The picker starts in /usr/bin; a cancelled picker returns an empty name and leaves the
        // command line as it was.
        if (!file.isEmpty()) commandLine_->setText(file);
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        // The dialog stays open; a key that cannot be written is not reported.
        if (store_)
            AddEmailClient(*store_, name_->text().toStdString(),
                           commandLine_->text().toStdString());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool AddClientDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    // The event is never consumed here, so the edit still gets the press.
    return QDialog::eventFilter(watched, event);
}

}  // namespace orvel::gui
