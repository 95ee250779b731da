// Every page of the main window's page set is built here, so that a page
// that gets its real content is plugged in at one place.
#pragma once

#include <QWidget>
#include <memory>

#include "cycle/navigation_model.hpp"
#include "session/session.hpp"

namespace orvel::gui {

// The page's widget, named after its caption (object name "Page" + index).
// Pages without their content yet show their caption.
// `session` gives the pages their models; without one (tests of the frame)
// every page is its placeholder.
std::unique_ptr<QWidget> MakePage(Page page, Session* session);

}  // namespace orvel::gui
