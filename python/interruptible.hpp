#pragma once
// Work done without the GIL that Python's signals can stop, as Python's own reads are stopped
// (PEP 475): a read that a signal interrupts, or that has gone on for a while (/dev/zero never
// ends), runs the signal handlers; when one raises (Ctrl-C's KeyboardInterrupt), the work ends
// and that exception is raised; when none does, the read goes on. Handlers run only on the
// main thread, so the conversions of convert_many's own threads are stopped by the thread that
// reads their results.
#include <pybind11/pybind11.h>

#include <utility>

#include "core/text_in/read_interruption.hpp"

namespace lf::python {

// Runs the signal handlers with the GIL taken; true when one raised (the exception is left set).
bool signal_handler_raised();

// Calls `work` with the GIL released and reads stopped by a raising handler; raises that
// handler's exception then.
template <typename Work>
void without_gil_interruptibly(Work&& work) {
  bool interrupted = false;
  {
    pybind11::gil_scoped_release unlocked;
    const InterruptionCheckScope checked(&signal_handler_raised);
    try {
      std::forward<Work>(work)();
    } catch (const ReadInterrupted&) {
      interrupted = true;
    }
  }
  if (interrupted) throw pybind11::error_already_set();
}

}  // namespace lf::python
