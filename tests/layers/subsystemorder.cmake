# Within the logic library, the lowest subsystems see only what lies below them: platform/
# sees platform/ alone, settings/ sees settings/ and platform/ (the program folder's place
# lives in platform/ so that the settings need not know the store).
#   cmake -DSRC=<repository>/src -P subsystemorder.cmake
set(allowed_platform "platform/")
set(allowed_settings "platform/|settings/")
set(bad)
foreach(sub platform settings)
  file(GLOB files ${SRC}/${sub}/*.h ${SRC}/${sub}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" spelling "${line}")
      if(spelling MATCHES "/" AND NOT spelling MATCHES "^(${allowed_${sub}})")
        file(RELATIVE_PATH shown ${SRC} ${file})
        list(APPEND bad "src/${shown}: \"${spelling}\"")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " listed)
  message(FATAL_ERROR "Includes above the including subsystem:\n  ${listed}")
endif()
