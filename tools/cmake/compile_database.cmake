# Writes a compile database that names every source, for clangd, clang-tidy and other tools.
#
# In a unity build the database CMake writes holds one entry per batch (the generated file that
# includes a few sources) and none for the sources themselves, so tools see almost nothing. This
# script reads that database and gives each source of a batch the batch's own command, with the
# source in place of the batch. The precompiled header is left out of those commands: it is a
# GCC file other compilers cannot read, and a source should compile without it anyway.
#
# Usage: cmake -DIN=<build>/compile_commands.json -DOUT=<folder>/compile_commands.json -P compile_database.cmake

file(READ "${IN}" database)
string(JSON count LENGTH "${database}")
set(entries "")

# Appends one entry to `entries`: `command` run in `directory` on `source`.
function(golazor_add_entry directory command source)
  string(JSON entry SET "{}" directory "\"${directory}\"")
  string(REPLACE "\\" "\\\\" escaped "${command}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  string(JSON entry SET "${entry}" command "\"${escaped}\"")
  string(JSON entry SET "${entry}" file "\"${source}\"")
  set(entries ${entries} "${entry}" PARENT_SCOPE)
endfunction()

math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON directory GET "${database}" ${index} directory)
  string(JSON command GET "${database}" ${index} command)
  string(JSON file GET "${database}" ${index} file)
  if(file MATCHES "cmake_pch\\.hxx\\.cxx$")
    continue()
  endif()
  string(REGEX REPLACE " -include [^ ]*cmake_pch\\.hxx" "" plain "${command}")
  string(REPLACE " -Winvalid-pch" "" plain "${plain}")
  # GCC's note for file-local types in unity batches means nothing for one file alone.
  string(REPLACE " -Wno-subobject-linkage" "" plain "${plain}")
  if(NOT file MATCHES "/Unity/unity_[^/]*\\.cxx$")
    golazor_add_entry("${directory}" "${plain}" "${file}")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*$" "\\1" source "${line}")
    get_filename_component(name "${source}" NAME)
    string(REPLACE "${file}" "${source}" one "${plain}")
    # Each source gets an object name of its own, so no two entries claim one output.
    string(REGEX REPLACE " -o [^ ]*" " -o CMakeFiles/compile-database/${name}.o" one "${one}")
    golazor_add_entry("${directory}" "${one}" "${source}")
  endforeach()
endforeach()

string(JOIN ",\n" body ${entries})
file(WRITE "${OUT}.new" "[\n${body}\n]\n")
file(RENAME "${OUT}.new" "${OUT}")
