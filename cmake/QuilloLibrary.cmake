# quillo_library(<target> FOLDERS <folder>...)
#
# A static library of the sources in src/<folder>/ (each folder on its own, not its subfolders,
# so src/store/ and src/store/ui/ can belong to different libraries), with an include root of
# its own: <build>/include/<target>/ holds links to exactly these folders' headers, under the
# same spellings ("store/paths.h"). Dependents see the roots of what they link, so a library
# sees its own headers and those below it, and an include that goes upward is not found.
#
# The root is rebuilt at every configure, so a header that was moved or removed leaves no
# stale link; the globs re-run at build time, so a new file is picked up without a manual
# configure.
function(quillo_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  set(sources)
  set(spellings)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB cpp CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND sources ${cpp} ${headers})
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(MAKE_DIRECTORY ${root}/${folder})
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
      list(APPEND spellings ${folder}/${name})
    endforeach()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  # For the layer tests: the libraries bottom-up, and the include spellings of each one's headers.
  set_property(TARGET ${target} PROPERTY QUILLO_HEADERS ${spellings})
  set_property(GLOBAL APPEND PROPERTY QUILLO_LIBRARIES ${target})
endfunction()
