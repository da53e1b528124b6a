# Fails when ./run.sh would build more than the program before starting it
# (no target named to tools/setup.sh, one the program does not need, or a
# test or benchmark target a program target depends on), or ./test.sh less
# than every target. Both build through tools/setup.sh, whose arguments are
# the targets to build (none: every target).
# Run as: cmake -DSOURCE_DIR=<root> -DPROGRAM_TARGETS="a;b" -P CheckRunTargets.cmake
cmake_minimum_required(VERSION 3.25)

# The targets `script` hands to tools/setup.sh, in `out`; fails when it never calls it.
function(setup_targets script out)
  file(STRINGS "${SOURCE_DIR}/${script}" lines REGEX "tools/setup\\.sh")
  set(calls "")
  set(count 0)
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#")
      continue()
    endif()
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(REGEX REPLACE "^.*tools/setup\\.sh\"?" "" arguments "${line}")
    string(STRIP "${arguments}" arguments)
    set(calls "${arguments}")
    math(EXPR count "${count} + 1")
  endforeach()
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${script} should call tools/setup.sh once, found ${count} calls")
  endif()
  separate_arguments(targets UNIX_COMMAND "${calls}")
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

setup_targets(run.sh run_targets)
if(NOT run_targets)
  message(FATAL_ERROR "run.sh builds every target, the tests and benchmarks too; "
    "it should name the program's: ${PROGRAM_TARGETS}")
endif()
foreach(target ${run_targets})
  if(NOT target IN_LIST PROGRAM_TARGETS)
    message(FATAL_ERROR "run.sh builds ${target}, which the program does not need to start "
      "(its targets: ${PROGRAM_TARGETS})")
  endif()
endforeach()

setup_targets(test.sh test_targets)
if(test_targets)
  message(FATAL_ERROR "test.sh builds only ${test_targets}; it should build every target")
endif()

# The set-up script must hand its arguments to the build as targets.
file(STRINGS "${SOURCE_DIR}/tools/setup.sh" build_lines REGEX "^[^#]*cmake --build")
if(NOT build_lines MATCHES "targets")
  message(FATAL_ERROR "tools/setup.sh does not build the targets it is given: ${build_lines}")
endif()
file(STRINGS "${SOURCE_DIR}/tools/setup.sh" target_lines REGEX "^[^#]*--target \"\\$target\"")
if(NOT target_lines)
  message(FATAL_ERROR "tools/setup.sh does not turn its arguments into --target options")
endif()

# Nor may a program target depend on a test or benchmark target, which its
# build would then make first.
file(GLOB_RECURSE lists "${SOURCE_DIR}/CMakeLists.txt")
list(FILTER lists EXCLUDE REGEX "/build[^/]*/")
foreach(list_file ${lists})
  file(READ "${list_file}" text)
  string(REGEX MATCHALL "add_dependencies\\([^)]*\\)" calls "${text}")
  foreach(call ${calls})
    string(REGEX REPLACE "^add_dependencies\\([ \t\n]*|\\)$" "" call "${call}")
    separate_arguments(words UNIX_COMMAND "${call}")
    list(POP_FRONT words dependent)
    if(dependent IN_LIST PROGRAM_TARGETS)
      foreach(dependency ${words})
        if(dependency MATCHES "^(test_|lanterra_test|lanterra_bench|lanterra_gui_test|lanterra_ui_test)")
          file(RELATIVE_PATH shown "${SOURCE_DIR}" "${list_file}")
          message(FATAL_ERROR "${shown}: ${dependent} depends on ${dependency}, which ./run.sh would build first")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()
