// The widgets of one settings sub-page, built from its layout and bound to
// the options model through the binder.
#pragma once

#include <QString>

#include "app/pages/options_layout.hpp"

class QWidget;

namespace orvel::gui {

class OptionBinder;

// A new widget holding the sub-page's controls, each named by its value.
QWidget* BuildSubPage(const OptionsSubPage& layout, OptionBinder& binder);

// A program text for the screen, with this desktop's names for Windows services.
QString ScreenText(const char* text);

}  // namespace orvel::gui
