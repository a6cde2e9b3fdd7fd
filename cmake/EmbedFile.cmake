# Writes a C++ source that holds a file's bytes, so that a page's script or style sheet is kept in
# a file of its own (read, diffed and checked as what it is) and still built into the executable.
# Run at build time by moorlane_embed (cmake/MoorlaneModule.cmake) whenever the file changes:
#
#     cmake -DINPUT=platform/ui/DesktopViewer.js -DOUTPUT=x.cpp -DNAMESPACE=moorlane::ui::pagefiles
#           -DFUNCTION=desktopScript -P cmake/EmbedFile.cmake
#
# The bytes are a constant array: nothing runs and nothing is relocated when the program starts.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR size "${hexLength} / 2")
# 0x.. for every byte, 24 to a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
string(REGEX REPLACE "((('[^']*'),){24})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
    "// Generated from ${INPUT} by cmake/EmbedFile.cmake: edit that file, not this one.\n"
    "#include <string_view>\n\n"
    "namespace ${NAMESPACE} {\n\n"
    "namespace {\n"
    "constexpr char bytes[${size} + 1] = {\n    ${bytes}'\\0'};\n"
    "} // namespace\n\n"
    "std::string_view ${FUNCTION}() { return {bytes, ${size}}; }\n\n"
    "} // namespace ${NAMESPACE}\n")
# Rewritten only when it changed, so that nothing recompiles for a touched file.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
