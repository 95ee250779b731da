// The analysis's view of the lists model.
#pragma once

#include "analysis/reference_lists.hpp"
#include "lists/lists.hpp"

namespace orvel {

// Compiles the dictionaries and reference lists; call it once the start-up
// loading and the Adult expansion are done (or again when Revision() moves).
ReferenceLists ReferenceFromLists(const ListsModel& lists);
// The four personal lists as they stand now; valid until the lists change.
PersonalLists PersonalFromLists(const ListsModel& lists);

}  // namespace orvel
