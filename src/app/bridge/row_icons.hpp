// A list's table model with each row's image index (ListTableModel's
// kImageIndexRole) shown as the icon of its first column; the window says
// which icon an index stands for, and each is drawn once.
#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <functional>
#include <map>

namespace orvel::gui {

class RowIcons : public QIdentityProxyModel {
  public:
    // `icon` gives the icon of an image index; a null icon shows none.
    explicit RowIcons(std::function<QIcon(int image)> icon, QObject* parent = nullptr)
        : QIdentityProxyModel(parent), icon_(std::move(icon)) {}

    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::function<QIcon(int)> icon_;
    mutable std::map<int, QIcon> icons_;
};

}  // namespace orvel::gui
