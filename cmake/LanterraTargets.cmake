# The outside libraries as targets and the one rule for the program's own
# libraries, shared by the program's build and the fuzz build.
get_filename_component(LANTERRA_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_package(Threads REQUIRED)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY NAMES freeimage REQUIRED)
add_library(FreeImage::FreeImage UNKNOWN IMPORTED GLOBAL)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION "${FREEIMAGE_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${FREEIMAGE_INCLUDE_DIR}")
# The OpenEXR library FreeImage reads OpenEXR with; the engine reads with it too.
find_package(OpenEXR 3 REQUIRED CONFIG)

# The toolkit's include folders, definitions, flags and libraries of one
# component set as a target, so that a library gets the toolkit only through
# what it links: the image engine gets none of it, the set model the base only.
function(lanterra_wx_target name)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} INTERFACE ${wxWidgets_DEFINITIONS}
    $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
  separate_arguments(flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(${name} INTERFACE ${flags})
  list(REMOVE_ITEM wxWidgets_LIBRARIES "")
  target_link_libraries(${name} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
lanterra_wx_target(wx::base base)
lanterra_wx_target(wx::core core base)

# A target's view of the source tree: a folder in the build tree holding a link
# to each named source folder and nothing else, so that "folder/File.h"
# resolves only for those folders.
function(lanterra_include_tree target scope)
  set(tree "${CMAKE_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${tree}")
  foreach(folder ${ARGN})
    file(CREATE_LINK "${LANTERRA_SOURCE_DIR}/${folder}" "${tree}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} "${tree}")
endfunction()

# Each source folder is one library named lanterra_<folder>; its sources are the
# folder's .cpp files, so adding a file needs no CMake edit. The arguments are
# what it links, lowest layer first. A library sees its own folder, and through
# what it links the folders of the libraries below it: an include from a
# higher layer finds no file.
function(lanterra_library folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(name lanterra_${folder})
  if(sources)
    add_library(${name} STATIC ${sources})
    lanterra_include_tree(${name} PUBLIC ${folder})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    lanterra_include_tree(${name} INTERFACE ${folder})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
