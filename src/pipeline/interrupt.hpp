#pragma once
// Stopping a batch early. A signal that would end the process (Ctrl-C, SIGTERM from a job
// scheduler, a lost terminal's SIGHUP, SIGXCPU at a processor-time limit, ...) or running out of
// memory asks the batch to stop: the files in flight finish, nothing new is started, every file
// not converted gets a row saying so, and the summary is written. A second signal ends the
// process at once, as it would without the batch's handling.
#include <string>

namespace lf::batch {

void catch_stop_signals();
// The signal that asked to stop, or 0.
int stop_signal();
// Asks to stop because memory ran out.
void stop_for_lack_of_memory();
bool stop_requested();
// Why the batch stopped, for its closing message: "SIGTERM", "lack of memory"; empty when it
// did not.
std::string stop_cause();

}  // namespace lf::batch
