#include "qtsupport/fit_width.hpp"

#include <QTreeView>

namespace orvel::gui {

void FitWidthToItems(QTreeView& tree) {
    tree.resizeColumnToContents(0);
    // The frame on both sides and room for the scroll bar's margin.
    tree.setMinimumWidth(tree.columnWidth(0) + 2 * tree.frameWidth() + 8);
}

}  // namespace orvel::gui
