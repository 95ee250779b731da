// The tip of the day: one of the sixteen tips, the next one on "Next Tip",
// and whether tips come at the next start. It is a window beside the main
// window, never a modal one, so the start goes on whatever the user does.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QLabel;

namespace orvel::gui {

inline constexpr std::size_t kTipCount = 16;
const std::array<const char*, kTipCount>& Tips();

class TipOfTheDay : public QDialog {
    Q_OBJECT
  public:
    // Starts with tip `first` (taken modulo the tip count).
    TipOfTheDay(int first, bool showAtStart, QWidget* parent = nullptr);

    int CurrentTip() const { return current_; }
    bool ShowAtStart() const;
    void NextTip();

  signals:
    // The dialog closed: the tip to start with next time and the answer.
    void answered(int nextTip, bool showAtStart);

  private:
    int current_ = 0;
    QLabel* text_ = nullptr;
    QCheckBox* showAtStart_ = nullptr;
};

}  // namespace orvel::gui
