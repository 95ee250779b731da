// The wizard's two pictures, drawn by the program itself: a letter behind a
// shield beside every page, and the four filters of the analysis beside the
// general-philosophy page.
#pragma once

#include <QPixmap>

namespace orvel::gui {

// `which` is 1 or 2 (setup::WizardModel::Picture).
QPixmap WizardPicture(int which);

}  // namespace orvel::gui
