// The main window of orvel, and who orvel is to Qt.
#pragma once

#include <QMainWindow>

#include "qtsupport/application.hpp"

namespace orvel::gui {

class TFrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrmMain(QWidget* parent = nullptr);
};

// orvel's name and window icon (from its compiled-in resources).
ProgramIdentity OrvelIdentity();

}  // namespace orvel::gui
