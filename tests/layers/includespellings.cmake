# A quoted include is found through the include roots, or beside the including file in its own
# folder (which always belongs to the same library). A spelling that reaches another folder
# from the including file ("ui/storetree.h" from src/store/, "../app/form1.h") bypasses the
# roots and with them the layer rule, so it fails here. src/main.cpp sits above every library
# and is left out.
#   cmake -DSRC=<repository>/src -P includespellings.cmake
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
set(bad)
foreach(file ${files})
  get_filename_component(dir ${file} DIRECTORY)
  if(dir STREQUAL SRC)
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" spelling "${line}")
    if(spelling MATCHES "(^|/)\\.\\.?/" OR (spelling MATCHES "/" AND EXISTS ${dir}/${spelling}))
      file(RELATIVE_PATH shown ${SRC} ${file})
      list(APPEND bad "src/${shown}: \"${spelling}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " listed)
  message(FATAL_ERROR "Includes found beside the including file, not through the include roots:\n  ${listed}")
endif()
