// The temporary names this process has made and not yet renamed or removed
// (every WholeFile's while it is open). An owner removes its own on the
// normal path; the exit path (a worker's _exit, the program's exit) removes
// whatever is left, so that a run stopped by a signal, which only sets a
// flag, leaves no temporary behind even where no destructor ran.
#pragma once

#include <string>

namespace qlrpt {

// Safe from any thread; never from a signal handler.
void keep_temporary(const std::string& path);
void forget_temporary(const std::string& path);

// Removes every temporary this process still holds (not those a parent had
// before a fork: they are its own to remove).
void remove_temporaries();

}  // namespace qlrpt
