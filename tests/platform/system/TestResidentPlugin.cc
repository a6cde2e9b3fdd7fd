// The shared library the plug-in loader's tests load that cannot be unloaded (linked with
// -z nodelete; built on its own: its name ends in .cc).
extern "C" int moorlane_test_resident_answer() { return 7; }
