# Fails when a library source includes a header by a relative path ("../x.h"):
# such an include would reach past the folders the build gives the library.
# Run as: cmake -DSOURCE_DIR=<root> -DFOLDERS="a;b" -P CheckRelativeIncludes.cmake
set(faults "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](/|[^\">]*\\.\\./)")
    foreach(line ${lines})
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(APPEND faults "${shown}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes by a relative or absolute path:\n${faults}")
endif()
