# Helpers shared by every folder of the tree.

# One precompiled header of the Qt and standard headers that nearly every
# unit includes. The first target that asks compiles it; every other library,
# test and benchmark reuses that one, so it is compiled once per build.
function(borvina_pch target)
  get_property(provider GLOBAL PROPERTY BORVINA_PCH_PROVIDER)
  if(NOT provider)
    target_precompile_headers(${target} PRIVATE
      <QString> <QByteArray> <QList> <QStringList> <QVariant> <QDate> <QDateTime>
      <memory> <string> <vector> <stdexcept> <cstdint> <functional> <algorithm>)
    set_property(GLOBAL PROPERTY BORVINA_PCH_PROVIDER ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${provider})
  endif()
endfunction()

# borvina_library(<name> SOURCES ... DEPENDS ...)
# A static library of one folder; its headers are found by the file name
# from the folder itself.
function(borvina_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  borvina_pch(${name})
endfunction()

# borvina_test(<name> [GUI] SOURCES ... DEPENDS ...)
# One GoogleTest executable registered with CTest. GUI tests get a main that
# runs a QApplication on the offscreen platform (tests/support/GuiTestMain.cpp).
function(borvina_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    set(main borvina_gui_test_support)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} borvina_test_support GTest::gtest ${main})
  borvina_pch(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/firebird-lock"
    DISCOVERY_TIMEOUT 60)
endfunction()
