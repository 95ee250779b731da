// OrvelUp's parts around its window: the settings it reads, the HTTPS
// client, the prompt and the updater's rules, made once and kept together.
#pragma once

#include <QWidget>
#include <memory>

namespace orvel::gui {

// The window of a running OrvelUp, owning everything it works with.
std::unique_ptr<QWidget> MakeUpdaterWindow();

}  // namespace orvel::gui
