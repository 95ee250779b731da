/*
 * Replaces column 0's decoration with the icon of the row's image index, drawn by icon_ once per
 * index and cached in icons_.
 */
#include "app/bridge/row_icons.hpp"

#include "app/bridge/list_table_model.hpp"

namespace orvel::gui {

QVariant RowIcons::data(const QModelIndex& index, int role) const {
    if (role != Qt::DecorationRole || index.column() != 0)
        return QIdentityProxyModel::data(index, role);
    const QVariant image = QIdentityProxyModel::data(index, ListTableModel::kImageIndexRole);
    if (!image.isValid()) return {};
    const int i = image.toInt();
    auto known = icons_.find(i);
    // A null icon is cached too, so icon_ is not asked for that index again.
    if (known == icons_.end()) known = icons_.emplace(i, icon_(i)).first;
    if (known->second.isNull()) return {};
    return known->second;
}

}  // namespace orvel::gui
