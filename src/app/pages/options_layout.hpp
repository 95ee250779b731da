// What the eight settings pages hold: for each sub-page its help text and
// its controls, each with the stored value it shows, its caption and its
// hint. The page builds its widgets from this table, so a control's caption
// and value name are written once.
#pragma once

#include <span>
#include <vector>

#include "config/options.hpp"

namespace orvel::gui {

enum class ControlKind {
    Check,          // a flag
    Radios,         // a number by button (a flag: first caption true, second false)
    Slider,         // a number; `choices` label its positions
    Spin,           // a number, or a number kept as text, from `min` to `max`
    Line,           // a text
    Password,       // a text shown as "*"
    EditableCombo,  // a text, with `choices` offered
    TickList,       // a tick string over `choices`
    CheckGroup,     // the group box `caption` of the check list `list`
    FixedRadios,    // a choice the store does not keep; the last one starts chosen
    Button,         // an action of a later page of the program: shown only
};

struct OptionControl {
    ControlKind kind;
    const char* name;  // the stored value name; the object name of the control
    const char* caption;
    const char* hint;
    std::vector<const char*> choices = {};
    int min = 0;
    int max = 0;
    int step = 1;
    const char* box = nullptr;  // the group box it sits in, if any
    config::CheckList config::Options::*list = nullptr;
};

struct OptionsSubPage {
    const char* hint;
    std::vector<OptionControl> controls;
};

struct OptionsPageLayout {
    const char* hint;
    std::vector<OptionsSubPage> subPages;  // in the order of the navigation's sub-pages
};

// The eight pages, in the order of the options tree.
const std::vector<OptionsPageLayout>& OptionsPageLayouts();

// The long description of a surveillance level, shown under its slider.
const char* SurveillanceDescription(int level);

}  // namespace orvel::gui
