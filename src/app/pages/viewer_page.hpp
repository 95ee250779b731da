// The "View Message" page: renders the viewer model's content and forwards
// every click to it. The message's words are shown as plain text in their
// charsets; the forbidden words that counted are red and underlined by text
// formats; nothing of the message loads or opens without the user's click.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "cycle/command_gate.hpp"
#include "cycle/desktop_views.hpp"
#include "cycle/viewer_model.hpp"
#include "lists/lists.hpp"

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace orvel::gui {

class ViewerPage : public QWidget, public ViewerObserver {
    Q_OBJECT
  public:
    struct Ports {
        ViewerModel& viewer;
        ListsModel& lists;
        DesktopServices& services;
        std::string saveFolder;               // where "SAVE" opens: the program's folder
        std::string copyFolder;               // where "OPEN" writes its copies
        std::function<bool(Command)> allows;  // the command gate
    };
    // Asks where "SAVE" writes: the dialog's setup and folder in, the chosen
    // path out (empty: cancelled). A file dialog unless the tests say.
    using SavePathAsker = std::function<QString(QWidget& parent, const SaveDialogSetup& setup,
                                                const QString& folder)>;

    // The page becomes the model's observer; the model's owner unbinds it
    // (SetObserver(nullptr)) before the page goes, or the model does.
    explicit ViewerPage(Ports ports, QWidget* parent = nullptr);

    void SetSavePathAsker(SavePathAsker asker) { askSavePath_ = std::move(asker); }
    // "SAVE" and "OPEN", also reached from the message lists' popup ("Save to
    // hard disk", "Open copy with default email client").
    void Save();
    void OpenCopy();
    // Shows the model's content as it stands.
    void Render();

    // ViewerObserver
    void ViewerChanged() override;

  signals:
    // The page shows new content (the window's viewer bars follow it).
    void contentChanged();

  private:
    Ports ports_;
    SavePathAsker askSavePath_;
    QLabel* labelFrom_ = nullptr;
    QLabel* labelSubject_ = nullptr;
    QLabel* labelTo_ = nullptr;
    QLabel* labelCc_ = nullptr;
    QLabel* labelSender_ = nullptr;
    QLabel* labelDate_ = nullptr;
    QLabel* labelReplyTo_ = nullptr;
    QLabel* labelInReplyTo_ = nullptr;
    QLabel* labelMsgId_ = nullptr;
    QLabel* labelReturnPath_ = nullptr;
    QLabel* labelContentType_ = nullptr;
    QLabel* labelEncoding_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* reasonPanel_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* attachmentsCaption_ = nullptr;
    QLabel* attachmentsPicture_ = nullptr;
    QListWidget* attachments_ = nullptr;
    QTextEdit* memo1_ = nullptr;
    QTextEdit* richEdit1_ = nullptr;
    QPlainTextEdit* source_ = nullptr;
    QPushButton* redButton_ = nullptr;
    QPushButton* rawButton_ = nullptr;
    QComboBox* badWords_ = nullptr;
    QToolButton* urlsButton_ = nullptr;
    QMenu* linksMenu_ = nullptr;
    QPushButton* unsubButton_ = nullptr;
    QMenu* selectionMenu_ = nullptr;

    QWidget* BuildHeader();
    QWidget* BuildVerdict();
    QWidget* BuildButtons();
    QWidget* BuildAttachments();
    QWidget* BuildTexts();
    void BuildSelectionMenu();
    // Runs `command` when the gate lets it.
    void Forward(Command command, const std::function<void()>& run);
    void RenderTexts(const ViewerContent& c);
    void RenderLinks(const ViewerContent& c);
    void OpenLink(std::size_t item);
    void Unsubscribe();
    // The selection of the text view that asked for the popup, to `target`.
    void AddSelection(PersonalList target);
    QWidget* selectionSource_ = nullptr;
};

}  // namespace orvel::gui
