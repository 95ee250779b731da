/*
 * Keeps each bound Qt control and the options model in step by value name. Each Bind builds a show
 * closure that copies the model's value into the control under a QSignalBlocker, runs it at once
 * through Add, and connects the control's user signal to a setter that writes the model and then
 * runs show again through ShowAgain. That way the control ends up showing whatever the model kept.
 * Numbers over text options go through NumberOf and SetNumber as decimal text. Group boxes of
 * check lists keep their show closures in groups_, which every Refresh runs after the named
 * binding.
 */
#include "app/bridge/option_binding.hpp"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <vector>

#include "common/integer.hpp"
#include "config/option_values.hpp"

namespace orvel::gui {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }
std::string FromQt(const QString& text) { return text.toStdString(); }

// True only when the option is described and its kind is Text; an unknown name counts as not text,
// so NumberOf and SetNumber use the number accessors for it.
bool IsText(std::string_view name) {
    const config::OptionDescription* d = config::DescribeOption(name);
    return d && d->kind == config::OptionKind::Text;
}

}  // namespace

OptionBinder::OptionBinder(config::Options& options, QObject* parent)
    : QObject(parent), options_(options) {}

// The control shows the model's value before the binding is stored; binding a second control to
// the same name replaces the first entry, so Refresh and ControlOf then reach only the later
// control.
void OptionBinder::Add(std::string_view name, QObject& control, std::function<void()> show) {
    show();
    bindings_[std::string(name)] = {&control, std::move(show)};
}

// A name with no binding still shows every group box again.
void OptionBinder::Refresh(std::string_view name) {
    const auto it = bindings_.find(name);
    if (it != bindings_.end()) it->second.show();
    for (const auto& show : groups_) show();
}

QObject* OptionBinder::ControlOf(std::string_view name) const {
    const auto it = bindings_.find(name);
    return it == bindings_.end() ? nullptr : it->second.control;
}

void OptionBinder::ShowAgain(std::string_view name) { Refresh(name); }

// A text option is parsed as an integer, and an absent or unparsable text gives `fallback`; for
// example a stored "abc" with fallback 0 yields 0.
int OptionBinder::NumberOf(std::string_view name, int fallback) const {
    if (IsText(name)) {
        const std::optional<std::string> text = config::OptionText(options_, name);
        return text ? ParseInteger<int>(*text).value_or(fallback) : fallback;
    }
    return config::OptionNumber(options_, name).value_or(fallback);
}

// The write goes through the model's setter first; ShowAgain then puts back whatever value the
// model kept, even where it refused or adjusted `value`.
void OptionBinder::SetNumber(std::string_view name, int value) {
    if (IsText(name))
        config::SetOptionText(options_, name, std::to_string(value));
    else
        config::SetOptionNumber(options_, name, value);
    ShowAgain(name);
}

void OptionBinder::Bind(QCheckBox& box, std::string_view name) {
    const std::string key(name);
    // `key` is copied into the closure because the viewed `name` need not outlive this call; an
    // absent flag shows unchecked.
    Add(name, box, [this, &box, key] {
        const QSignalBlocker quiet(box);
        box.setChecked(config::OptionFlag(options_, key).value_or(false));
    });
    // toggled also fires on setChecked, but show blocks the box's signals, so only the user's
    // changes reach the model.
    connect(&box, &QCheckBox::toggled, this, [this, key](bool checked) {
        config::SetOptionFlag(options_, key, checked);
        ShowAgain(key);
    });
}

template <class NumberControl>
void OptionBinder::BindNumber(NumberControl& control, std::string_view name) {
    const std::string key(name);
    Add(name, control, [this, &control, key] {
        const QSignalBlocker quiet(control);
        // The control's minimum is shown when the model has no number, e.g. a spin box over 5..60
        // shows 5.
        control.setValue(NumberOf(key, control.minimum()));
    });
    connect(&control, &NumberControl::valueChanged, this,
            [this, key](int value) { SetNumber(key, value); });
}

void OptionBinder::Bind(QAbstractSlider& slider, std::string_view name) {
    BindNumber(slider, name);
}

void OptionBinder::Bind(QSpinBox& spin, std::string_view name) { BindNumber(spin, name); }

template <class TextControl>
void OptionBinder::BindText(TextControl& control, std::string_view name,
                            QString (TextControl::*text)() const,
                            void (TextControl::*setText)(const QString&),
                            void (TextControl::*edited)(const QString&)) {
    const std::string key(name);
    Add(name, control, [this, &control, key, text, setText] {
        const QString shown = ToQt(config::OptionText(options_, key).value_or(""));
        // Setting the same text again would move the cursor while the user types.
        if ((control.*text)() == shown) return;
        const QSignalBlocker quiet(control);
        (control.*setText)(shown);
    });
    // For a line edit this is textEdited, which setText never fires; for an editable combo box it
    // is currentTextChanged, which the blocker in show keeps quiet.
    connect(&control, edited, this, [this, key](const QString& typed) {
        config::SetOptionText(options_, key, FromQt(typed));
        ShowAgain(key);
    });
}

void OptionBinder::Bind(QLineEdit& edit, std::string_view name) {
    BindText(edit, name, &QLineEdit::text, &QLineEdit::setText, &QLineEdit::textEdited);
}

void OptionBinder::Bind(QComboBox& combo, std::string_view name) {
    // An editable combo box stores its text, a fixed one its index as a number.
    if (combo.isEditable()) {
        BindText(combo, name, &QComboBox::currentText, &QComboBox::setCurrentText,
                 &QComboBox::currentTextChanged);
        return;
    }
    const std::string key(name);
    Add(name, combo, [this, &combo, key] {
        const QSignalBlocker quiet(combo);
        // Fallback -1 leaves no item current when the model has no number.
        combo.setCurrentIndex(NumberOf(key, -1));
    });
    connect(&combo, &QComboBox::currentIndexChanged, this,
            [this, key](int index) { SetNumber(key, index); });
}

void OptionBinder::Bind(QButtonGroup& group, std::string_view name) {
    const std::string key(name);
    const config::OptionDescription* d = config::DescribeOption(name);
    // A flag option maps to button ids 1 and 0; any other kind is read and written as a number
    // equal to the id.
    const bool flag = d && d->kind == config::OptionKind::Flag;
    Add(name, group, [this, &group, key, flag] {
        const int id =
            flag ? (config::OptionFlag(options_, key).value_or(false) ? 1 : 0) : NumberOf(key, -1);
        // When no button carries the id (e.g. -1 for a missing number), the group is left as it
        // is.
        QAbstractButton* button = group.button(id);
        if (!button) return;
        // Both the group and the button are blocked, since either one would otherwise report the
        // programmatic check.
        const QSignalBlocker quiet(group);
        const QSignalBlocker quietButton(button);
        button->setChecked(true);
    });
    connect(&group, &QButtonGroup::idToggled, this, [this, key, flag](int id, bool checked) {
        // Switching buttons also fires idToggled for the button turned off; only the newly checked
        // id is stored.
        if (!checked) return;
        if (flag) {
            config::SetOptionFlag(options_, key, id == 1);
            ShowAgain(key);
        } else {
            SetNumber(key, id);
        }
    });
}

void OptionBinder::Bind(QListWidget& list, std::string_view name) {
    const std::string key(name);
    Add(name, list, [this, &list, key] {
        // Character i ticks item i when it is '1'; a shorter string leaves the remaining items
        // unticked and extra characters are ignored, e.g. "10" over three items ticks only the
        // first.
        const std::string ticks = config::OptionText(options_, key).value_or("");
        const QSignalBlocker quiet(list);
        for (int i = 0; i < list.count(); ++i) {
            const bool ticked = static_cast<std::size_t>(i) < ticks.size() && ticks[i] == '1';
            list.item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    });
    // itemChanged fires for any change of an item, not only its check state; the whole tick string
    // is rebuilt from all items each time.
    connect(&list, &QListWidget::itemChanged, this, [this, &list, key](QListWidgetItem*) {
        std::vector<bool> ticks;
        for (int i = 0; i < list.count(); ++i)
            ticks.push_back(list.item(i)->checkState() == Qt::Checked);
        config::SetOptionText(options_, key, config::MakeTickString(ticks));
        ShowAgain(key);
    });
}

// `list` is a pointer to a member of the options, so the closures reach the live check list
// through options_.
void OptionBinder::BindGroup(QCheckBox& box, config::CheckList config::Options::*list) {
    auto show = [this, &box, list] {
        const QSignalBlocker quiet(box);
        box.setChecked((options_.*list).GroupTicked());
    };
    show();
    // Kept in groups_, so every Refresh and every group toggle shows this box again.
    groups_.push_back(show);
    connect(&box, &QCheckBox::toggled, this, [this, list](bool checked) {
        config::CheckList& items = options_.*list;
        std::vector<bool> before;
        // The states before are kept so that only the items SetGroupTicked actually flipped are
        // reported to the model through Changed.
        for (std::size_t i = 0; i < items.Count(); ++i) before.push_back(items.Ticked(i));
        items.SetGroupTicked(checked);
        // Each item the group box ticked is a change of its own value.
        for (std::size_t i = 0; i < items.Count(); ++i)
            if (items.Ticked(i) != before[i]) options_.Changed(items.Item(i));
        // All group boxes are shown again, this one included, so each shows what GroupTicked now
        // says.
        for (const auto& show : groups_) show();
    });
}

}  // namespace orvel::gui
