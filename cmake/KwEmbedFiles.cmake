# Writes OUTPUT: a C++ source that defines lf_support_files() over the bytes
# of the files listed in FILES (paths separated by commas), each under its
# file name.
string(REPLACE "," ";" FILES "${FILES}")
set(body "")
set(entries "")
set(index 0)
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char file${index}[] = {${bytes} 0};\n")
  string(APPEND entries "    { \"${name}\", file${index}, ${size} },\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by cmake/KwEmbedFiles.cmake from the shipped support files.\n#include \"surfaces/engine/lf_support.h\"\n\nnamespace {\n${body}const lf_support_file files[] = {\n${entries}};\n} // namespace\n\nstd::span<const lf_support_file> lf_support_files()\n{\n    return files;\n}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
