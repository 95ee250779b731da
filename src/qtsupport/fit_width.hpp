// Widgets that must never cut their captions: navigation trees whose item
// names are the only way to a page.
#pragma once

class QTreeView;

namespace orvel::gui {

// Makes `tree` (its items expanded) at least as wide as its longest item,
// so no caption is cut however small the window is made.
void FitWidthToItems(QTreeView& tree);

}  // namespace orvel::gui
