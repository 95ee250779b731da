// The splash shown while orvel loads: the product picture (377 x 253, drawn
// by the program) and a button that opens the maker's web page. It never
// waits for the user: it goes as soon as the main window is there.
#pragma once

#include <QDialog>
#include <QPixmap>

namespace orvel::gui {

inline constexpr char kMakerWebPage[] = "https://brennix.example/orvel/";

class SplashWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);
    static QPixmap Picture();
};

}  // namespace orvel::gui
