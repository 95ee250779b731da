// The "Options" page: the options tree beside the eight settings pages, every
// option control bound by value name to the options model, and the help
// panel that shows the hint of the page in view.
//
// The page is the model's one observer while it lives; the window learns of
// changes through optionChanged.
#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "app/bridge/option_binding.hpp"
#include "config/options.hpp"

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvel::gui {

class OptionsPage : public QWidget, private config::OptionsObserver {
    Q_OBJECT
  public:
    explicit OptionsPage(config::Options& options, QWidget* parent = nullptr);
    ~OptionsPage() override;
    OptionsPage(const OptionsPage&) = delete;
    OptionsPage& operator=(const OptionsPage&) = delete;

    // Shows settings page `index` (the "Sett&ings" menu); out of range does nothing.
    void ShowSettingsPage(int index);
    // Shows sub-page `sub` of settings page `index`.
    void ShowSubPage(int index, int sub);
    int CurrentSettingsPage() const;
    // The help text in view.
    QString HelpText() const;

  signals:
    // Every change of the options model, by its stored value name.
    void optionChanged(const QString& name);
    // A settings page chosen in the tree: the text for the section header.
    void headerChanged(const QString& text);

  private:
    config::Options& options_;
    OptionBinder binder_;
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* help_ = nullptr;

    void OptionChanged(std::string_view value_name) override;
    void BuildTree();
    void BuildPages();
    QTabWidget* SubPages(int index) const;
    void TreeItemChosen(QTreeWidgetItem* item);
    void ShowHelp(const char* hint);
    // What follows an option on the page itself: enabled groups, the help
    // panel, the texts beside the sliders.
    void ShowDependents();
};

}  // namespace orvel::gui
