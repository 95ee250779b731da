/*
 * Turns one options sub-page's description into Qt widgets. BuildSubPage makes an empty page and
 * feeds each OptionControl, in order, to a SubPageBuilder, then closes the column with a stretch.
 * The builder places each control either directly in the page's column or in a group box named by
 * the control's box string. That box is created on first use and reused by later controls with the
 * same string. Most controls get their object name and tooltip from the description and are handed
 * to the OptionBinder with their option name; every caption passes through ScreenText first.
 */
#include "app/pages/options_controls.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "app/bridge/option_binding.hpp"
#include "common/desktop_names.hpp"
#include "config/option_values.hpp"
#include "qtsupport/plain_text.hpp"

namespace orvel::gui {

namespace {

// Builds the controls into one sub-page, grouping those that share a box.
class SubPageBuilder {
  public:
    // The page's top-level column is created here, parented to the page, so the page owns it and
    // every box and control added later.
    SubPageBuilder(QWidget& page, OptionBinder& binder, const char* pageHint)
        : page_(page), binder_(binder), pageHint_(pageHint), layout_(*new QVBoxLayout(&page)) {}

    // ParentFor and LayoutFor each call BoxFor, so a new box is created by the first call and
    // found by the second; the control lands in that box or in the page's column.
    void Add(const OptionControl& c) {
        QWidget& parent = ParentFor(c);
        QVBoxLayout& layout = LayoutFor(c);
        switch (c.kind) {
            case ControlKind::Check: {
                auto* box = Named<QCheckBox>(new QCheckBox(ScreenText(c.caption), &parent), c);
                layout.addWidget(box);
                binder_.Bind(*box, c.name);
                break;
            }
            case ControlKind::Radios:
            case ControlKind::FixedRadios:
                AddRadios(c, parent, layout);
                break;
            case ControlKind::Slider:
                AddSlider(c, parent, layout);
                break;
            case ControlKind::Spin: {
                auto* spin = Named<QSpinBox>(new QSpinBox(&parent), c);
                const config::OptionDescription* d = config::DescribeOption(c.name);
                // The control's own limits apply only when max exceeds min; otherwise the option's
                // description supplies both, so min 0 and max 0 fall back to the described range.
                spin->setRange(c.max > c.min ? c.min : d->min, c.max > c.min ? c.max : d->max);
                spin->setSingleStep(c.step);
                AddLabelled(c, *spin, parent, layout);
                binder_.Bind(*spin, c.name);
                break;
            }
            case ControlKind::Line:
            case ControlKind::Password: {
                auto* edit = Named<QLineEdit>(new QLineEdit(&parent), c);
                if (c.kind == ControlKind::Password) edit->setEchoMode(QLineEdit::Password);
                AddLabelled(c, *edit, parent, layout);
                binder_.Bind(*edit, c.name);
                break;
            }
            case ControlKind::EditableCombo: {
                auto* combo = Named<QComboBox>(new QComboBox(&parent), c);
                combo->setEditable(true);
                for (const char* choice : c.choices) combo->addItem(ScreenText(choice));
                AddLabelled(c, *combo, parent, layout);
                binder_.Bind(*combo, c.name);
                break;
            }
            case ControlKind::TickList: {
                auto* list = Named<QListWidget>(new QListWidget(&parent), c);
                for (const char* choice : c.choices) {
                    auto* item = new QListWidgetItem(ScreenText(choice), list);
                    // Items can be ticked but not selected, and each starts unticked when it is
                    // built.
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Unchecked);
                }
                // The caption is a separate label above the list with no buddy, unlike the
                // side-by-side rows that AddLabelled builds.
                layout.addWidget(MakePlainLabel(ScreenText(c.caption), parent));
                layout.addWidget(list);
                binder_.Bind(*list, c.name);
                break;
            }
            case ControlKind::CheckGroup:
                AddCheckGroup(c, parent, layout);
                break;
            case ControlKind::Button: {
                // Its action belongs to a later page of the program.
                auto* button =
                    Named<QPushButton>(new QPushButton(ScreenText(c.caption), &parent), c);
                // The button is only named and placed; it is not bound to any option.
                layout.addWidget(button);
                break;
            }
        }
    }

    // The closing stretch keeps the controls packed at the top of a taller page.
    void Finish() { layout_.addStretch(1); }

  private:
    QWidget& page_;
    OptionBinder& binder_;
    const char* pageHint_;  // for the items of a check list, which the sub-page explains
    QVBoxLayout& layout_;
    // Keyed by the box caption, so controls naming the same box share one group box, placed in the
    // column where its first control appeared.
    std::map<std::string, QGroupBox*> boxes_;

    template <class W>
    W* Named(W* widget, const OptionControl& c) {
        widget->setObjectName(QString::fromUtf8(c.name));
        widget->setToolTip(ScreenText(c.hint));
        return widget;
    }

    QGroupBox* BoxFor(const OptionControl& c) {
        if (!c.box) return nullptr;
        // operator[] inserts a null entry for a new caption, and the box built below is stored
        // through this reference.
        QGroupBox*& box = boxes_[c.box];
        if (!box) {
            box = new QGroupBox(ScreenText(c.box), &page_);
            box->setObjectName(QString::fromUtf8(c.box));
            new QVBoxLayout(box);
            layout_.addWidget(box);
        }
        return box;
    }
    QWidget& ParentFor(const OptionControl& c) {
        QGroupBox* box = BoxFor(c);
        return box ? *box : page_;
    }
    QVBoxLayout& LayoutFor(const OptionControl& c) {
        QGroupBox* box = BoxFor(c);
        // The cast holds because BoxFor gives every box it creates a QVBoxLayout.
        return box ? static_cast<QVBoxLayout&>(*box->layout()) : layout_;
    }

    void AddLabelled(const OptionControl& c, QWidget& control, QWidget& parent,
                     QVBoxLayout& layout) {
        auto* row = new QHBoxLayout;
        QLabel* label = MakePlainLabel(ScreenText(c.caption), parent);
        label->setBuddy(&control);
        row->addWidget(label);
        // Stretch factor 1 lets the control take the row's spare width beside its label.
        row->addWidget(&control, 1);
        layout.addLayout(row);
    }

    void AddRadios(const OptionControl& c, QWidget& parent, QVBoxLayout& layout) {
        auto* box = new QGroupBox(ScreenText(c.caption), &parent);
        box->setToolTip(ScreenText(c.hint));
        auto* group = new QButtonGroup(box);
        group->setObjectName(QString::fromUtf8(c.name));
        auto* column = new QVBoxLayout(box);
        const config::OptionDescription* d = config::DescribeOption(c.name);
        // When the option has no description, d is null and the choices are numbered by position.
        const bool flag = d && d->kind == config::OptionKind::Flag;
        for (std::size_t i = 0; i < c.choices.size(); ++i) {
            auto* radio = new QRadioButton(ScreenText(c.choices[i]), box);
            column->addWidget(radio);
            // A flag's first choice stands for true.
            const int id = flag ? (i == 0 ? 1 : 0) : static_cast<int>(i);
            group->addButton(radio, id);
        }
        layout.addWidget(box);
        // A fixed group has its last choice ticked and is never bound, so picking another choice
        // stores nothing.
        if (c.kind == ControlKind::FixedRadios)
            group->buttons().last()->setChecked(true);
        else
            binder_.Bind(*group, c.name);
    }

    void AddSlider(const OptionControl& c, QWidget& parent, QVBoxLayout& layout) {
        auto* slider = Named<QSlider>(new QSlider(Qt::Horizontal, &parent), c);
        const config::OptionDescription* d = config::DescribeOption(c.name);
        slider->setRange(d->min, d->max);
        slider->setPageStep(1);
        slider->setTickPosition(QSlider::TicksBelow);
        // Marks every five minutes on the time slider, at each level on the level's.
        slider->setTickInterval(d->max - d->min > 10 ? 5 : 1);
        QLabel* caption = MakePlainLabel(ScreenText(c.caption), parent);
        caption->setBuddy(slider);
        layout.addWidget(caption);
        auto* row = new QHBoxLayout;
        row->addWidget(slider, 1);
        layout.addLayout(row);
        // The value in words or minutes; the page keeps it current.
        QLabel* shown = MakePlainLabel(QString(), parent);
        // The name is the option name followed by " shown", so the page can find this label by
        // name.
        shown->setObjectName(QString::fromUtf8(c.name) + " shown");
        // Without choices, the value label sits right of the slider; with choices, their labels
        // are spread by stretches under it, first at the left and last at the right, with the
        // value label below them.
        if (c.choices.empty()) {
            row->addWidget(shown);
        } else {
            auto* marks = new QHBoxLayout;
            for (std::size_t i = 0; i < c.choices.size(); ++i) {
                if (i > 0) marks->addStretch(1);
                marks->addWidget(MakePlainLabel(ScreenText(c.choices[i]), parent));
            }
            layout.addLayout(marks);
            layout.addWidget(shown);
        }
        binder_.Bind(*slider, c.name);
    }

    void AddCheckGroup(const OptionControl& c, QWidget& parent, QVBoxLayout& layout) {
        // A frame headed by a check box: a checkable QGroupBox would disable
        // its items while unticked, which is not what the group box means.
        auto* frame = new QGroupBox(&parent);
        auto* column = new QVBoxLayout(frame);
        auto* group = Named<QCheckBox>(new QCheckBox(ScreenText(c.caption), frame), c);
        column->addWidget(group);
        for (const char* item : c.choices) {
            auto* box = new QCheckBox(ScreenText(item), frame);
            // Each item's text serves as both its object name and the option name it is bound to.
            box->setObjectName(QString::fromUtf8(item));
            box->setToolTip(ScreenText(pageHint_));
            // Items sit indented under their group box.
            auto* row = new QHBoxLayout;
            row->addSpacing(16);
            row->addWidget(box);
            column->addLayout(row);
            binder_.Bind(*box, item);
        }
        layout.addWidget(frame);
        // The heading box is bound to the control's list, not to its name, which is used here only
        // for the object name.
        binder_.BindGroup(*group, c.list);
    }
};

}  // namespace

// ForThisDesktop adapts the text, and the result is read as UTF-8 into a QString.
QString ScreenText(const char* text) { return QString::fromStdString(ForThisDesktop(text)); }

// The page is created without a parent, so the caller must take ownership of it, for example by
// inserting it into a layout or stack.
QWidget* BuildSubPage(const OptionsSubPage& layout, OptionBinder& binder) {
    auto* page = new QWidget;
    SubPageBuilder builder(*page, binder, layout.hint);
    for (const OptionControl& c : layout.controls) builder.Add(c);
    builder.Finish();
    return page;
}

}  // namespace orvel::gui
