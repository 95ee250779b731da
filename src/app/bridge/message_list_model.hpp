// One message-center list ("Filtered Mail" or "Unauthorized Mail (Spam)") as
// its views show it: the core's list through a ListTableModel, sorted by the
// user's column without changing the core's order, each entry with its
// marker icon, and dragged as the names of its selected entries.
//
// The core counts entries in its own order; a view's positions are mapped
// back to it (SelectedRows) before any command sees them.
#pragma once

#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <memory>

#include "app/bridge/list_table_model.hpp"
#include "cycle/message_center.hpp"

namespace orvel::gui {

class MessageListModel : public QSortFilterProxyModel {
  public:
    // What a drag of entries carries: the name of the list they come from.
    static constexpr const char* kEntriesMimeType = "application/x-orvel-message-entries";

    // `view` names the list of `center` shown; a tick of a box goes to the marks.
    MessageListModel(MessageCenter& center, ListView view, QObject* parent = nullptr);

    ListView view() const { return view_; }
    ListTableModel& table() { return *table_; }

    // The core's positions of the rows a selection holds, each once.
    RowSelection SelectedRows(const QItemSelectionModel& selection) const;
    // The core's position of a view's index; -1 for none.
    int CoreRow(const QModelIndex& index) const;

    // The list a drag came from, or ListView::None when it carries no entries.
    static ListView DraggedFrom(const QMimeData* data);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    ListView view_;
    std::unique_ptr<ListTableModel> table_;
};

}  // namespace orvel::gui
