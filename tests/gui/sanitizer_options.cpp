// Sanitizer settings for the test programs that draw text on the real window system;
// the fake platform's programs have the same in tests/vstgui/fakeplatform.cpp.

// fontconfig 2.14 loses a few bytes while parsing its configuration files, once per
// process; only that stack is excused from the leak check. fontconfig has no frame
// pointers, so the stack is only complete with the slow unwinder.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:FcInitLoadConfigAndFonts\n";
}
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
