/*
 * Runs pending Python signal handlers for a thread working without the GIL.
 */
#include "interruptible.hpp"

namespace lf::python {

bool signal_handler_raised() {
  const PyGILState_STATE state = PyGILState_Ensure();
  const bool raised = PyErr_CheckSignals() != 0;
  PyGILState_Release(state);
  return raised;
}

}  // namespace lf::python
