// The main window of OrvelUp: the items the update server offers, with the
// date of this computer's copy and the server's, "Update my Selection",
// "Abort Download" (live while a file arrives), the progress bar and the
// status bar. The rules are the core's UpdaterModel; the window shows it
// and forwards the clicks.
#pragma once

#include <QMainWindow>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvel::update {
class UpdaterModel;
}

namespace orvel::gui {

class TUpdaterForm : public QMainWindow {
    Q_OBJECT
  public:
    // Without a model the window shows its controls and does nothing.
    explicit TUpdaterForm(update::UpdaterModel* model = nullptr, QWidget* parent = nullptr);

    // Shown: fetch and list; on a failure (told by the model) the window closes.
    void FormShow();

    QTreeWidget& lv() { return *lv_; }
    QPushButton& Button1() { return *button1_; }
    QPushButton& Button2() { return *button2_; }
    QProgressBar& PBar() { return *pbar_; }
    QString StatusText() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    update::UpdaterModel* model_;
    QLabel* lbVersion_ = nullptr;
    QTreeWidget* lv_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QProgressBar* pbar_ = nullptr;
    QLabel* status_ = nullptr;
    bool shown_ = false;

    void FillRows();
    void ShowModel();
    void RowChanged(QTreeWidgetItem* item, int column);
};

}  // namespace orvel::gui
