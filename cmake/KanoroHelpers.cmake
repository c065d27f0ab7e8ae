# Adds the sources of the current folder to the application library.
function(kanoro_add_sources)
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  target_sources(kanoro_core PRIVATE ${_src})
endfunction()

# kanoro_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...] [ASAN]
#                 [EACH_FUNCTION] [RESOURCE_LOCK lock] [TIMEOUT seconds] [ENV VAR=value...])
# A test marked ASAN is also built and run in the sanitizer build; a sanitizer
# build builds nothing else. A test marked EACH_FUNCTION is run as one entry
# per test function, NAME.function, each with the time limit and state
# folders of its own (see kanoro_list_test_functions).
function(kanoro_add_test name)
  cmake_parse_arguments(T "ASAN;EACH_FUNCTION" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;ENV" ${ARGN})
  if(KANORO_SANITIZE AND NOT T_ASAN)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE kanoro_testsupport kanoro_core Qt5::Test ${T_LIBS})
  if(NOT T_EACH_FUNCTION)
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # Every test has settings and data folders of its own (a test may still
  # point elsewhere, as TempSettings does), so tests running side by side
  # never share a Settings.ini or a database folder. The print system is one
  # that is not there (a socket nobody listens on), so no test sees, or waits
  # in a dialog for, the machine's printers; a test that prints brings its own.
  # LC_ALL is cleared so that the LANG a test names holds even when the shell
  # running the tests sets LC_ALL.
  set(_state ${CMAKE_BINARY_DIR}/tests/state/${name})
  file(MAKE_DIRECTORY ${_state}/config ${_state}/data)
  set(_env "QT_QPA_PLATFORM=offscreen" "LANG=C.UTF-8" "LC_ALL=" "KANORO_BIN_DIR=${KANORO_BIN_DIR}"
           "ASAN_OPTIONS=detect_leaks=0" "KANORO_CONFIG_DIR=${_state}/config" "XDG_DATA_HOME=${_state}/data"
           "KANORO_MACHINE_DATA_DIR=${_state}/no-machine-folder" "CUPS_SERVER=${_state}/no-print-server/cups.sock"
           ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Under the sanitizer a test takes several times as long, and a busy
  # machine stretches that again: the limit is for a test that hangs.
  if(KANORO_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  # One limit, the test's own: Qt Test would otherwise end any one function
  # at five minutes, which a long function on a busy machine can pass.
  math(EXPR _functionLimit "${T_TIMEOUT} * 1000")
  list(APPEND _env "QTEST_FUNCTION_TIMEOUT=${_functionLimit}")
  if(T_EACH_FUNCTION)
    kanoro_list_test_functions(${name} "${_env}" ${T_TIMEOUT} "${T_LABELS}" "${T_RESOURCE_LOCK}")
    return()
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()

# kanoro_list_test_functions(NAME ENVIRONMENT TIMEOUT LABELS RESOURCE_LOCK)
# Registers test program NAME as one CTest entry per test function: the
# program lists its functions itself when CTest starts (-functions), so that
# a function added to it runs without a word here. A long test then runs
# beside the others and is held to its limit function by function, as a busy
# machine needs. A program not built, or one that lists nothing, is
# registered whole, and its run then says why.
function(kanoro_list_test_functions name env timeout labels lock)
  set(KANORO_TEST_NAME ${name})
  set(KANORO_TEST_PROGRAM ${CMAKE_BINARY_DIR}/tests/bin/${name})
  set(KANORO_TEST_ENV "${env}")
  set(KANORO_TEST_STATE ${CMAKE_BINARY_DIR}/tests/state)
  set(KANORO_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(KANORO_TEST_TIMEOUT ${timeout})
  set(KANORO_TEST_LABELS "${labels}")
  set(KANORO_TEST_LOCK "${lock}")
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_functions.cmake)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/KanoroTestFunctions.cmake.in ${_script} @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

# kanoro_add_test_again(NAME SUFFIX ENV VAR=value...)
# Registers test NAME, made by kanoro_add_test in the same folder, a second
# time as NAME_SUFFIX with the given variables set anew (TZ, LANG...), in
# state folders of its own and with the same timeout, labels and lock. Not
# for a test run function by function (EACH_FUNCTION).
function(kanoro_add_test_again name suffix)
  cmake_parse_arguments(T "" "" "ENV" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  if(NOT TEST ${name})
    message(FATAL_ERROR "kanoro_add_test_again: ${name} is run function by function")
  endif()
  set(_again ${name}_${suffix})
  add_test(NAME ${_again} COMMAND ${name})
  set(_state ${CMAKE_BINARY_DIR}/tests/state/${_again})
  file(MAKE_DIRECTORY ${_state}/config ${_state}/data)
  get_test_property(${name} ENVIRONMENT _env)
  list(FILTER _env EXCLUDE REGEX "^(KANORO_CONFIG_DIR|XDG_DATA_HOME|KANORO_MACHINE_DATA_DIR|CUPS_SERVER)=")
  list(APPEND _env "KANORO_CONFIG_DIR=${_state}/config" "XDG_DATA_HOME=${_state}/data"
                   "KANORO_MACHINE_DATA_DIR=${_state}/no-machine-folder"
                   "CUPS_SERVER=${_state}/no-print-server/cups.sock")
  foreach(_pair ${T_ENV})
    string(REGEX MATCH "^[^=]+" _var "${_pair}")
    list(FILTER _env EXCLUDE REGEX "^${_var}=")
    list(APPEND _env "${_pair}")
  endforeach()
  set_tests_properties(${_again} PROPERTIES ENVIRONMENT "${_env}")
  foreach(_property TIMEOUT LABELS RESOURCE_LOCK)
    get_test_property(${name} ${_property} _value)
    if(_value)
      set_tests_properties(${_again} PROPERTIES ${_property} "${_value}")
    endif()
  endforeach()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, except
# the ones named.
function(kanoro_add_subfolders)
  file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${_dirs})
    get_filename_component(_name ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt AND NOT _name IN_LIST ARGN)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
