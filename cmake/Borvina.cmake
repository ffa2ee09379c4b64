# Helpers shared by every folder of the tree.

set(BORVINA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# borvina_library(<name> SOURCES ... DEPENDS ...)
# A static library of one folder; its headers are found by the file name
# from the folder itself.
function(borvina_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# Every test's time limit is multiplied by this: a sanitized build runs
# several times slower (scripts/sanitize.sh sets it).
set(BORVINA_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor of every test's time limit")

# borvina_test_timeout(<variable> <seconds>): a test's time limit, scaled.
function(borvina_test_timeout out seconds)
  math(EXPR scaled "${seconds} * ${BORVINA_TEST_TIMEOUT_SCALE}")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# borvina_program_environment(<target>): the program of the test or bench
# tree gets a data root of its own and the build's engine lock folder before
# its main (tests/support/TestProgramEnvironment.cpp).
function(borvina_program_environment target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestProgramEnvironment.cpp)
  target_compile_definitions(${target} PRIVATE BORVINA_TEST_LOCK_FOLDER="${CMAKE_BINARY_DIR}/firebird-lock")
endfunction()

# borvina_test(<name> [GUI] [ALONE] SOURCES ... DEPENDS ...)
# One GoogleTest executable registered with CTest. GUI tests get a main that
# runs a QApplication on the offscreen platform (tests/support/GuiTestMain.cpp).
# Every one gets its data root and the build's engine lock folder
# (borvina_program_environment).
function(borvina_test name)
  cmake_parse_arguments(ARG "GUI;ALONE" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  borvina_program_environment(${name})
  if(ARG_GUI)
    set(main borvina_gui_test_support)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} borvina_test_support GTest::gtest ${main})
  # Listed when ctest runs, not after every link: a build runs no test
  # binary. Each test suite is one CTest test (cmake/BorvinaTestSuites.cmake);
  # ALONE gives each test a process of its own.
  if(ARG_ALONE)
    set(unit TESTS)
  else()
    set(unit SUITES)
  endif()
  set(exe ${BORVINA_OUTPUT_DIR}/${name})
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${exe}]==])\n"
    "  if(NOT EXISTS [==[${suites}]==] OR NOT [==[${suites}]==] IS_NEWER_THAN [==[${exe}]==]\n"
    "     OR NOT [==[${suites}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${BORVINA_CMAKE_DIR}/BorvinaTestSuites.cmake]==])\n"
    "    borvina_register_suites([==[${exe}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${suites}]==] 300 ${BORVINA_TEST_TIMEOUT_SCALE} ${unit}\n"
    "      [==[QT_QPA_PLATFORM=offscreen]==])\n"
    "  endif()\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
