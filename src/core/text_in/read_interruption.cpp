#include "core/text_in/read_interruption.hpp"

namespace lf {
namespace {

// The check costs the caller a lock of its interpreter: asked every so many 64 KiB blocks, a
// few times in a second of reading at full speed.
constexpr unsigned kBlocksBetweenChecks = 64;

thread_local InterruptionCheck current_check = nullptr;
thread_local unsigned blocks_since_check = 0;

void ask_check() {
  blocks_since_check = 0;
  if (current_check != nullptr && current_check()) throw ReadInterrupted{};
}

}  // namespace

InterruptionCheckScope::InterruptionCheckScope(InterruptionCheck check) : previous_(current_check) {
  current_check = check;
}

InterruptionCheckScope::~InterruptionCheckScope() {
  current_check = previous_;
}

void after_interrupted_call() {
  ask_check();
}

void while_waiting() {
  ask_check();
}

void between_blocks() {
  if (current_check != nullptr && ++blocks_since_check >= kBlocksBetweenChecks) ask_check();
}

}  // namespace lf
