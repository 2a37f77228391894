# Run before every build of arozezor_core that follows a change in core/ or
# task/ (cmake -DROOT=<source tree> -DSTAMP=<file> -P editor_layers.cmake):
# fails when a file of core/, task/ or helpers/image/ includes a header of ui/, however the
# path spells it ("ui/x.h", "../ui/x.h"), and touches STAMP otherwise.
#
# The include folder of arozezor_core holds no ui/, but a quoted include is
# looked up beside the including file before any include folder, so a path
# that climbs out of its folder would still reach ui/; this closes that way.

file(GLOB_RECURSE files ${ROOT}/core/*.h ${ROOT}/core/*.cpp ${ROOT}/helpers/image/*.h
  ${ROOT}/helpers/image/*.cpp ${ROOT}/task/*.h ${ROOT}/task/*.cpp)
set(found "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?ui/")
  file(RELATIVE_PATH name ${ROOT} ${file})
  foreach(line ${lines})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "core/, task/ and helpers/ sit below ui/ and include none of its headers:${found}")
endif()
file(TOUCH ${STAMP})
