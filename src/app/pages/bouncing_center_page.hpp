// The "Bouncing Center" page: the deletion log as a list, newest first, with
// a green square where the excerpt can be opened (double click). The main
// window's ToolBar3 drives it ("Report", "Quarantine", "Rescue", "Bounce";
// "Clear MQE" is the cycle's) after asking the command gate.
#pragma once

#include <QWidget>
#include <memory>

#include "bounce/bouncing_center.hpp"

class QLabel;
class QTreeView;

namespace orvel {
class Prompt;
}

namespace orvel::gui {

class ListTableModel;

class BouncingCenterPage : public QWidget {
    Q_OBJECT
  public:
    // `open` opens excerpts, the Log-Book and the quarantine folder (the
    // desktop's programs when null); `prompt` tells a report that failed.
    BouncingCenterPage(BouncingCenter& center, std::string quarantineFolder, Prompt& prompt,
                       FileOpener open = {}, QWidget* parent = nullptr);
    ~BouncingCenterPage() override;

    QLabel* Header() const { return header_; }
    QTreeView* List() const { return list_; }

    // LoadBouncers: every time the page is shown, and after "Clear MQE".
    void Reload();
    // The toolbar's commands.
    void Report();
    void OpenQuarantine();
    void Rescue() { Answer(TemplateKind::Rescue); }
    void Bounce() { Answer(TemplateKind::Rejection); }
    // The double click (or Enter) on a row.
    void OpenExcerpt();

  private:
    BouncingCenter& center_;
    std::string quarantineFolder_;
    Prompt& prompt_;
    FileOpener open_;
    QLabel* header_ = nullptr;
    QTreeView* list_ = nullptr;
    std::unique_ptr<ListTableModel> model_;
    std::unique_ptr<QObject> icons_;
    StringList shownCaptions_;

    // The rows selected, top to bottom.
    RowSelection Selected() const;
    void Answer(TemplateKind kind);
    // A fresh table model when the log's captions changed.
    void BindModel();
};

}  // namespace orvel::gui
