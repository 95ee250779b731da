// Every page of the main window's page set is built here, so that a page
// that gets its real content is plugged in at one place.
#pragma once

#include <QWidget>
#include <memory>

#include "cycle/navigation_model.hpp"

namespace orvel::gui {

// The page's widget, named after its caption (object name "Page" + index).
// Pages without their content yet show their caption.
std::unique_ptr<QWidget> MakePage(Page page);

}  // namespace orvel::gui
