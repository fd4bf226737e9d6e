#pragma once
// Ctrl-C (SIGINT) and SIGTERM ask a batch to stop: the files in flight finish, nothing new is
// started, and the summary of what was done is written. A second signal ends the process at
// once, as it would without the batch's handling.
namespace lf::batch {

void catch_stop_signals();
// The signal that asked to stop, or 0.
int stop_signal();

}  // namespace lf::batch
