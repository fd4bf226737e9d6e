// The yardstick of the whole-process timings: a static program that does nothing, so that its
// time is what starting and ending a process costs on the machine.
int main() {}
