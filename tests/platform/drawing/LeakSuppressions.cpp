// fontconfig and Pango keep caches for the life of the process (the pinned configuration, its
// font sets, shaped glyphs), which the leak checker would report at exit.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\nleak:libcairo.so\nleak:libfreetype.so\n";
}
