// An entry's check box as the user sets it in a message-center list: the
// message's deletion mark follows it, and the entry's icon shows the
// message's marks again. The entries change through their list, which
// announces each change.
#pragma once

#include <cstddef>

#include "cycle/message_center.hpp"

namespace orvel {

// The message of entry `row` of `view` takes the entry's check box as its
// deletion mark (a click on a message).
void MarkFollowsCheckBox(MessageCenter& center, ListView view, std::size_t row);

// The user ticks or clears the check box of entry `row` of `view`: the box
// and the message's deletion mark take the new state, the icon follows.
void CheckBoxClicked(MessageCenter& center, ListView view, std::size_t row, bool checked);

// The space bar in a message-center list: every entry of `view` so.
void lvoutKeyUp(MessageCenter& center, ListView view);

}  // namespace orvel
