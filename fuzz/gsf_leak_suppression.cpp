// libgsf's compound-file reader keeps part of what it allocated when it gives up on a damaged
// header or allocation table: the failed open returns no object, so nothing of ours can release
// it. Only leaks that pass through that one entry point are suppressed; a leak anywhere else,
// ours included, still stops the run.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:gsf_infile_msole_new\n";
}

// The suppression matches on the allocation's stack, which the fast unwinder loses inside GLib (built
// without frame pointers): the leak then shows only g_malloc and stops the run.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
