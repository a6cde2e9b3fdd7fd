// The shared library the plug-in loader's tests load (built on its own: its name ends in .cc).
extern "C" int moorlane_test_plugin_answer() { return 42; }
