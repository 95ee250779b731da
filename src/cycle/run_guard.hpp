// The busy and deleting marks of a run, set for as long as the run lasts and
// cleared on every way out of it, exceptions included: a check or deletion
// that fails half-way must leave the program able to start the next one.
#pragma once

#include "cycle/command_gate.hpp"

namespace orvel {

enum class RunKind { Check, Deletion };

class RunGuard {
  public:
    RunGuard(RunMarks& marks, RunKind kind) : marks_(marks) {
        marks_.busy = true;
        marks_.deleting = kind == RunKind::Deletion;
    }
    ~RunGuard() { marks_.busy = marks_.deleting = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // "Cancel All" ends the busy mark before the run has wound down; a
    // deletion keeps its own mark until its servers are done with.
    void EndBusy() { marks_.busy = false; }
    void EndDeleting() { marks_.deleting = false; }

  private:
    RunMarks& marks_;
};

}  // namespace orvel
