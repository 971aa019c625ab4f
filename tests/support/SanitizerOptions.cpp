// The sanitized test programs check our code for memory and undefined-behaviour faults; the
// leaks the Qt and font libraries keep until exit are theirs, not ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
