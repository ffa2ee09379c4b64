# Helpers shared by every folder of the tree.

# Precompiled headers, one per layer: the model libraries see QtCore and the
# standard library, the windows QtWidgets as well, and the tests GoogleTest on
# top of their layer. A target's layer follows from what it links, so it is
# settled once every target exists (borvina_assign_pch, called at the end of
# the top-level file). The first target of a layer compiles that header; the
# others reuse it.
set(BORVINA_PCH_CORE
  <QString> <QByteArray> <QList> <QStringList> <QVariant> <QDate> <QDateTime>
  <QHash> <QMap> <QSet> <QFile> <QDir> <QFileInfo>
  <memory> <string> <vector> <map> <stdexcept> <cstdint> <functional> <algorithm>)
set(BORVINA_PCH_WIDGETS ${BORVINA_PCH_CORE}
  <QWidget> <QDialog> <QApplication> <QAction> <QMenu> <QLabel> <QLineEdit>
  <QPushButton> <QToolButton> <QCheckBox> <QComboBox> <QVBoxLayout> <QHBoxLayout>
  <QTreeWidget> <QTreeView> <QHeaderView> <QKeyEvent> <QTimer> <QPainter>)
set(BORVINA_PCH_TEST <gtest/gtest.h>)

function(borvina_pch target)
  set_property(GLOBAL APPEND PROPERTY BORVINA_PCH_TARGETS ${target})
endfunction()

# Sets <out> to TRUE when <target> links <wanted> directly or through the
# libraries it links.
function(_borvina_links target wanted out)
  set(seen)
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    set(links)
    if(NOT imported)
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(TARGET ${l})
        get_target_property(aliased ${l} ALIASED_TARGET)
        if(aliased)
          set(l ${aliased})
        endif()
      endif()
      list(APPEND queue ${l})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(borvina_assign_pch)
  if(NOT BORVINA_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY BORVINA_PCH_TARGETS)
  # A header precompiled with a target's own definitions serves no target
  # without them, so targets that define macros of their own come last and
  # provide a layer's header only when no other target can.
  set(plain)
  set(defining)
  foreach(target ${targets})
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    if(defs)
      list(APPEND defining ${target})
    else()
      list(APPEND plain ${target})
    endif()
  endforeach()
  foreach(target ${plain} ${defining})
    _borvina_links(${target} Qt6::Widgets widgets)
    _borvina_links(${target} GTest::gtest test)
    if(widgets)
      set(layer WIDGETS)
      set(headers ${BORVINA_PCH_WIDGETS})
    else()
      set(layer CORE)
      set(headers ${BORVINA_PCH_CORE})
    endif()
    if(test)
      string(APPEND layer _TEST)
      list(APPEND headers ${BORVINA_PCH_TEST})
    endif()
    # Qt's modules define a macro for each of their users (QT_NETWORK_LIB,
    # QT_PRINTSUPPORT_LIB), and a precompiled header serves only targets that
    # define the same ones.
    foreach(module Network PrintSupport)
      _borvina_links(${target} Qt6::${module} uses)
      if(uses)
        string(APPEND layer _${module})
      endif()
    endforeach()
    # QtTest defines its users' source and build folders, so a header
    # precompiled in one folder cannot serve a test of another.
    _borvina_links(${target} Qt6::Test qttest)
    if(qttest)
      get_target_property(dir ${target} SOURCE_DIR)
      string(MAKE_C_IDENTIFIER "${dir}" dir)
      string(APPEND layer _${dir})
    endif()
    get_property(provider GLOBAL PROPERTY BORVINA_PCH_PROVIDER_${layer})
    if(NOT provider)
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS ${headers})
      set_property(GLOBAL PROPERTY BORVINA_PCH_PROVIDER_${layer} ${target})
    else()
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${provider})
    endif()
  endforeach()
endfunction()

set(BORVINA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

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

# borvina_test(<name> [GUI] [ALONE] SOURCES ... DEPENDS ...)
# One GoogleTest executable registered with CTest. GUI tests get a main that
# runs a QApplication on the offscreen platform (tests/support/GuiTestMain.cpp).
function(borvina_test name)
  cmake_parse_arguments(ARG "GUI;ALONE" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    set(main borvina_gui_test_support)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} borvina_test_support GTest::gtest ${main})
  borvina_pch(${name})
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
    "    borvina_register_suites([==[${exe}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${suites}]==] 300 ${unit}\n"
    "      [==[QT_QPA_PLATFORM=offscreen]==] [==[FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/firebird-lock]==])\n"
    "  endif()\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
