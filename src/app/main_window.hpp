// The main window of orvel.
#pragma once

#include <QMainWindow>

namespace orvel::gui {

class TFrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrmMain(QWidget* parent = nullptr);
};

}  // namespace orvel::gui
