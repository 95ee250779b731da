/*
 * Puts a sorting proxy over a ListTableModel of one message-center list view. Ticks go to
 * CheckBoxClicked, and the Subject and From cells are decoded from their message's own headers.
 * The caption column's image index is turned into a marker icon, and drags carry only the source
 * list's name. Since sorting reorders rows, CoreRow maps a sorted index back to the core's row.
 */
#include "app/bridge/message_list_model.hpp"

#include <QMimeData>
#include <algorithm>

#include "app/bridge/display_text.hpp"
#include "app/bridge/drawn_images.hpp"
#include "cycle/entry_marks.hpp"
#include "cycle/message_center_view.hpp"

namespace orvel::gui {

namespace {

QStringList Headers() {
    QStringList headers;
    // One header per column name the core gives, so the column constants below follow the order of
    // MessageListColumns.
    for (const std::string& c : MessageListColumns()) headers << QString::fromStdString(c);
    return headers;
}

// The view's columns of the two header fields (the caption's column first).
constexpr int kSubjectColumn = 3;
constexpr int kFromColumn = 4;

// The drag payload names the source list, and DraggedFrom reads it back.
QByteArray ListName(ListView view) { return view == ListView::In ? "lvin" : "lvout"; }

}  // namespace

MessageListModel::MessageListModel(MessageCenter& center, ListView view, QObject* parent)
    : QSortFilterProxyModel(parent),
      view_(view),
      table_(std::make_unique<ListTableModel>(*center.View(view), Headers())) {
    table_->SetCheckHandler([&center, view](std::size_t row, bool checked) {
        CheckBoxClicked(center, view, row, checked);
    });
    // Subjects and senders in the charsets their messages declare.
    table_->SetCellText([&center](const ListRow& row, int column) -> std::optional<QString> {
        // Only the Subject and From columns take a header. A row with no message, or a message
        // without that header, returns nullopt, so the table shows the row's own text.
        const char* name = column == kSubjectColumn ? "Subject"
                           : column == kFromColumn  ? "From"
                                                    : nullptr;
        const TTavMsg* m = name ? center.MessageOf(row) : nullptr;
        return m ? MessageHeaderText(m->Headers, name) : std::nullopt;
    });
    setSourceModel(table_.get());
    // An entry added or changed takes its place in the sorted view at once.
    setDynamicSortFilter(true);
}

RowSelection MessageListModel::SelectedRows(const QItemSelectionModel& selection) const {
    RowSelection rows;
    // Sorted rows are mapped to core rows before ValidSelection checks them against the table's
    // row count.
    for (const QModelIndex& index : selection.selectedRows())
        if (const int row = CoreRow(index); row >= 0) rows.push_back(static_cast<std::size_t>(row));
    return ValidSelection(std::move(rows), static_cast<std::size_t>(table_->rowCount()));
}

int MessageListModel::CoreRow(const QModelIndex& index) const {
    // An index of another model, including the table itself, gives -1 rather than a wrong row.
    if (!index.isValid() || index.model() != this) return -1;
    return mapToSource(index).row();
}

ListView MessageListModel::DraggedFrom(const QMimeData* data) {
    if (!data || !data->hasFormat(kEntriesMimeType)) return ListView::None;
    const QByteArray name = data->data(kEntriesMimeType);
    if (name == ListName(ListView::In)) return ListView::In;
    if (name == ListName(ListView::Out)) return ListView::Out;
    return ListView::None;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // Column 0's decoration is always the marker icon. MarkerIcon returns a null icon for image
    // indexes outside 0..3, such as -1.
    if (role == Qt::DecorationRole && index.column() == 0)
        return MarkerIcon(
            QSortFilterProxyModel::data(index, ListTableModel::kImageIndexRole).toInt());
    return QSortFilterProxyModel::data(index, role);
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    if (index.isValid()) f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList MessageListModel::mimeTypes() const { return {QString::fromLatin1(kEntriesMimeType)}; }

QMimeData* MessageListModel::mimeData(const QModelIndexList&) const {
    // The drop takes the source list's selection from the list itself: the
    // drag names only where the entries come from.
    auto data = std::make_unique<QMimeData>();
    data->setData(kEntriesMimeType, ListName(view_));
    return data.release();  // the view's drag owns it
}

Qt::DropActions MessageListModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

bool MessageListModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QString a = left.data(Qt::DisplayRole).toString();
    const QString b = right.data(Qt::DisplayRole).toString();
    // Numbers (captions, recipients, sizes) in their order, not as text.
    bool aNumber = false, bNumber = false;
    // Both cells must parse as whole numbers to compare numerically. "9" sorts before "10", but
    // "9" against "abc" falls back to locale-aware text order.
    const qlonglong x = a.toLongLong(&aNumber);
    const qlonglong y = b.toLongLong(&bNumber);
    if (aNumber && bNumber) return x < y;
    return QString::localeAwareCompare(a, b) < 0;
}

}  // namespace orvel::gui
