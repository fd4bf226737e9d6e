// Exceptions in a static program. The C runtime's start-up of a static program registers the
// program's whole unwind section with the unwinder, which then sorts every entry of it when the
// first exception is thrown: some five million instructions, where a conversion that stops (an
// exception) is otherwise a hundred thousand. The programs are linked with the linker's sorted
// table of those entries instead (--eh-frame-hdr), which the unwinder finds through the program's
// headers as in a dynamically linked one; the linker sends the start-up's registration, and its
// undoing at exit, to these (--wrap), which leave the unwinder to that table.

extern "C" void __wrap___register_frame_info(const void*, void*) {}

extern "C" void* __wrap___deregister_frame_info(const void*) {
  return nullptr;
}
