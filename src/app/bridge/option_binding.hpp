// Option controls bound to the options model by value name, both ways.
//
// A bound control shows what the model holds: when it is bound, and again
// whenever the page tells the binder that a value changed. What the user does
// goes to the model by name (SetOptionFlag/Number/Text); when the model
// refuses or adjusts it, the control is put back to what the model kept, so a
// control never shows a value the program does not use. The binder holds no
// rule of its own: which values a set admits and what else it changes is the
// model's.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "config/options.hpp"

class QAbstractSlider;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;

namespace orvel::gui {

class OptionBinder : public QObject {
    Q_OBJECT
  public:
    explicit OptionBinder(config::Options& options, QObject* parent = nullptr);

    // A flag.
    void Bind(QCheckBox& box, std::string_view name);
    // A number (or the level); a slider or spin box over a text value (the
    // log size) writes its number as decimal text.
    void Bind(QAbstractSlider& slider, std::string_view name);
    void Bind(QSpinBox& spin, std::string_view name);
    // A text; an editable combo box by its text, a fixed one by its index.
    void Bind(QLineEdit& edit, std::string_view name);
    void Bind(QComboBox& combo, std::string_view name);
    // Radio buttons: a number by the checked button's id; a flag by id 1
    // (true) or 0 (false).
    void Bind(QButtonGroup& group, std::string_view name);
    // A tick string: one checkable item per character.
    void Bind(QListWidget& list, std::string_view name);
    // The group box of a check list ("All filters", "Default"): ticking it
    // ticks the list's items as the model's list does, each told by name.
    void BindGroup(QCheckBox& box, config::CheckList config::Options::*list);

    // Shows the model's value in the controls bound to `name`; group boxes
    // are shown again on every change, as any item may have unticked them.
    void Refresh(std::string_view name);
    // The control bound to `name`, or null.
    QObject* ControlOf(std::string_view name) const;

  private:
    struct Binding {
        QObject* control = nullptr;
        std::function<void()> show;
    };

    config::Options& options_;
    std::map<std::string, Binding, std::less<>> bindings_;
    std::vector<std::function<void()>> groups_;

    void Add(std::string_view name, QObject& control, std::function<void()> show);
    // After a user change: the control again shows what the model holds.
    void ShowAgain(std::string_view name);
    int NumberOf(std::string_view name, int fallback) const;
    void SetNumber(std::string_view name, int value);
    // A slider or spin box: both show a number and tell valueChanged.
    template <class NumberControl>
    void BindNumber(NumberControl& control, std::string_view name);
    // A line edit or editable combo box: both show a text and tell its edits.
    template <class TextControl>
    void BindText(TextControl& control, std::string_view name, QString (TextControl::*text)() const,
                  void (TextControl::*setText)(const QString&),
                  void (TextControl::*edited)(const QString&));
};

}  // namespace orvel::gui
