// The interactive window TFRMinteract: the doubtful messages of the last
// check, each with a box the user ticks to keep it. Hiding the window, by
// "Close" or its close box, applies the choices (MessageCenter::FormHide):
// kept senders are protected, the others marked for deletion when
// "Delete all the messages I haven't asked you to keep" is ticked.
#pragma once

#include <QDialog>
#include <memory>

#include "cycle/command_gate.hpp"

class QCheckBox;
class QPushButton;
class QTreeView;

namespace orvel {
class MessageCenter;
namespace config {
struct Options;
}
}  // namespace orvel

namespace orvel::gui {

class ListTableModel;

class TFRMinteract : public QDialog {
    Q_OBJECT
  public:
    // `center` and `options` must outlive the window; `gate` is asked before
    // the choices change any mark.
    TFRMinteract(MessageCenter& center, config::Options& options, CommandGate gate,
                 QWidget* parent = nullptr);
    ~TFRMinteract() override;

    QTreeView& LVinteract() { return *list_; }
    QCheckBox& DeleteUnticked() { return *deleteUnticked_; }
    QPushButton& Button1() { return *close_; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    MessageCenter& center_;
    config::Options& options_;
    CommandGate gate_;
    std::unique_ptr<ListTableModel> model_;
    QTreeView* list_ = nullptr;
    QCheckBox* deleteUnticked_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace orvel::gui
