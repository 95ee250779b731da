// The main window of OrvelWiz.
#pragma once

#include <QMainWindow>

namespace orvel::gui {

class TWizardForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TWizardForm(QWidget* parent = nullptr);
};

}  // namespace orvel::gui
