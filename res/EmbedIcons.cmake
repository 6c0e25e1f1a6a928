# Writes the icon PNG files into a C++ source as byte arrays, at build time.
# Arguments: -DOUTPUT=<file.cpp> -DICON_DIR=<dir> -DSIZES="48;32;24;16"
set(text "// Generated from res/icons/varnel-*.png by EmbedIcons.cmake; do not edit.\n")
string(APPEND text "#include \"res/IconData.h\"\n\n")
# CMake's regular expressions have no {n}: spell out sixteen bytes a line.
string(REPEAT "0x..," 16 sixteen)
foreach(size IN LISTS SIZES)
  file(READ "${ICON_DIR}/varnel-${size}.png" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "${sixteen}" "\\0\n    " bytes "${bytes}")
  string(APPEND text "const unsigned char g_iconPng${size}[] = {\n    ${bytes}\n};\n")
  string(APPEND text "const std::size_t g_iconPng${size}Length = sizeof(g_iconPng${size});\n\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
