// The program's texts name the Windows services it was first written for
// (the registry, "Start with Windows", the Windows Address Book). On this
// desktop each is shown under the name of what stands in for it. Every text
// a window or the terminal shows passes through this one table; what is
// stored (value names such as "Start with Windows") keeps its name.
#pragma once

#include <string>
#include <string_view>

namespace orvel {

// `text` with each Windows name replaced by its counterpart here.
std::string ForThisDesktop(std::string_view text);

}  // namespace orvel
