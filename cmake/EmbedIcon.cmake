# Renders the program's SVG icon at each size and writes the PNGs as byte
# arrays into one C++ source, so the window and the About dialog show the very
# picture the desktop installs, without looking for files at run time.
#   cmake -DRSVG_CONVERT=... -DSVG=... -DSIZES="16;32" -DWORK=dir -DOUTPUT=file.cpp -P EmbedIcon.cmake
file(MAKE_DIRECTORY "${WORK}")
set(arrays "")
set(entries "")
foreach(size IN LISTS SIZES)
  set(png "${WORK}/icon-${size}.png")
  execute_process(
    COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --output=${png} "${SVG}"
    RESULT_VARIABLE status
  )
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not render ${SVG} at ${size} pixels")
  endif()
  file(READ "${png}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" hex "${hex}")
  string(APPEND arrays "const unsigned char kIcon${size}[${bytes}] = {\n${hex}\n};\n")
  string(APPEND entries "    {${size}, kIcon${size}, sizeof kIcon${size}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Made by cmake/EmbedIcon.cmake from ${SVG}; not edited by hand.
#include \"dialogs/program_icon.h\"

namespace
{
${arrays}}

extern const ProgramIconPng kProgramIconPngs[] = {
${entries}};
extern const std::size_t kProgramIconPngCount = sizeof kProgramIconPngs / sizeof kProgramIconPngs[0];
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
