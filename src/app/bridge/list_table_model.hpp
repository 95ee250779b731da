// A Qt table model over one of the core's list models (the message-center
// lists, the delivery queue ...), for a QTableView or QTreeView to show.
//
// It is the list's observer: every change the core makes is passed on to the
// views in Qt's order (begin, change, end), so a view never sees a row that
// is not complete. Column 0 is the caption with the row's check box; columns
// 1.. are the sub-items. Ticking a box asks the core (ListModel::SetChecked),
// which decides and announces the change; nothing here keeps state of its own.
//
// Row text is message text: it is offered as plain text for DisplayRole
// only, never as a tooltip or anything else a view might read as HTML.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>

#include "cycle/list_model.hpp"

namespace orvel::gui {

class ListTableModel : public QAbstractTableModel, private ListObserver {
    Q_OBJECT
  public:
    // The row's image index (int; -1 for none), for the view to pick an icon.
    static constexpr int kImageIndexRole = Qt::UserRole + 1;
    enum class CheckBoxes { Shown, Hidden };

    // `list` must outlive this model. `headers` name the columns: the
    // caption's first, then one per sub-item shown.
    ListTableModel(ListModel& list, QStringList headers, CheckBoxes checkBoxes = CheckBoxes::Shown,
                   QObject* parent = nullptr);
    // A list the views only watch (the delivery queue): no check boxes.
    ListTableModel(const ListModel& list, QStringList headers, QObject* parent = nullptr);
    ~ListTableModel() override;

    // Who decides a tick of a row's box (the row, the new state); by default
    // the list's box only. The message-center lists send it to the marks.
    using CheckHandler = std::function<void(std::size_t row, bool checked)>;
    void SetCheckHandler(CheckHandler handler) { checkHandler_ = std::move(handler); }
    // How a cell reads on screen when the row's bytes are not the whole
    // story (a subject shown in the charset its message declares); nothing:
    // the cell's own text.
    using CellText = std::function<std::optional<QString>(const ListRow& row, int column)>;
    void SetCellText(CellText cellText) { cellText_ = std::move(cellText); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    // The core moved the focused row (-1: none), e.g. the account being visited.
    void focusChanged(int row);

  private:
    void RowsAboutToBeInserted(std::size_t first, std::size_t last) override;
    void RowsInserted(std::size_t first, std::size_t last) override;
    void RowsAboutToBeRemoved(std::size_t first, std::size_t last) override;
    void RowsRemoved(std::size_t first, std::size_t last) override;
    void RowChanged(std::size_t row, RowPart part, std::size_t subItem) override;
    void ModelAboutToBeReset() override;
    void ModelReset() override;
    void FocusChanged(int row) override;

    bool Shows(const QModelIndex& index) const;

    const ListModel& list_;
    ListModel* const editable_;  // null for a list the views only watch
    const QStringList headers_;
    const CheckBoxes checkBoxes_;
    CheckHandler checkHandler_;
    CellText cellText_;
};

}  // namespace orvel::gui
