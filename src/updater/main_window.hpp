// The main window of OrvelUp.
#pragma once

#include <QMainWindow>

namespace orvel::gui {

class TUpdaterForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TUpdaterForm(QWidget* parent = nullptr);
};

}  // namespace orvel::gui
