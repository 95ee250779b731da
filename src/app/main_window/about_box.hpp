// The about box: the program, the machine's memory as the box found it
// when it was made, and the credits.
#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

namespace orvel::gui {

struct MemoryLines {
    QString available;  // "Available Memory: 16,314,096 KB"
    QString used;       // "Percentage of memory used: 37 %"
};
// From the text of /proc/meminfo; empty lines when it names no total.
MemoryLines MemoryLinesOf(std::string_view meminfo);

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace orvel::gui
