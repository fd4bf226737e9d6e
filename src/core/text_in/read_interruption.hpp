#pragma once
// Reads that a caller can interrupt. A program ends a read that waits, or that goes on without
// end (a FIFO with no writer, /dev/zero), by a signal that ends the process; an interpreter that
// runs conversions (the Python module) has instead a signal's handlers to run, and then either
// stops the call or lets the read go on. Such a caller sets a check for its thread: every read
// calls it after a system call a signal interrupted and now and then between blocks; a check
// that says stop ends the read by throwing ReadInterrupted, and otherwise the interrupted call
// is made again. Without a check an interrupted call is simply made again.
namespace lf {

// Thrown through the conversion when the thread's check said stop.
struct ReadInterrupted {};

// Returns true when the read must stop.
using InterruptionCheck = bool (*)();

// Sets the calling thread's check (nullptr: none) for as long as the object lives.
class InterruptionCheckScope {
 public:
  explicit InterruptionCheckScope(InterruptionCheck check);
  ~InterruptionCheckScope();
  InterruptionCheckScope(const InterruptionCheckScope&) = delete;
  InterruptionCheckScope& operator=(const InterruptionCheckScope&) = delete;

 private:
  InterruptionCheck previous_;
};

// After a system call of a read failed with EINTR: throws ReadInterrupted when the check says
// stop, and returns (the call is to be made again) otherwise.
void after_interrupted_call();

// Between the blocks of a long read: asks the check every so many blocks.
void between_blocks();

// In a wait for another thread's read, now and then: throws ReadInterrupted when the check says
// stop.
void while_waiting();

}  // namespace lf
