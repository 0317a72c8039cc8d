include(GoogleTest)

# Adds every direct child folder of DIR that holds a CMakeLists.txt.
function(ferry_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child STREQUAL "platform")
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/${child} AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

# Precompiled headers. Parsing the Qt, standard library and GoogleTest headers
# is most of the time a file of ours takes to compile, so the files compile the
# headers they all use once, beforehand. Each set is compiled once for the whole
# build, by a library of its own, and every target of several files reuses it
# (compiling a set takes as long as 15 to 25 files of ours).
set(FERRY_PCH_STD <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
set(FERRY_PCH_QT ${FERRY_PCH_STD} <QByteArray> <QDir> <QFile> <QList> <QObject> <QString> <QStringList> <QVariant>)
set(FERRY_PCH_TEST ${FERRY_PCH_QT} <QApplication> <QWidget> <gmock/gmock.h> <gtest/gtest.h>)
set(FERRY_PCH_MIN_SOURCES 3)

# The libraries that hold the sets: ferry_pch_std, ferry_pch_qt, ferry_pch_test,
# and ferry_pch_qt_gmime for the files that see GMime's flags (its threads and
# large-file macros must be the same where a set is compiled and where it is used).
function(ferry_add_precompiled_sets)
  set(source ${CMAKE_BINARY_DIR}/ferry_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles nothing: its library holds precompiled headers.\n")
  endif()
  add_library(ferry_pch_std STATIC ${source})
  target_precompile_headers(ferry_pch_std PRIVATE ${FERRY_PCH_STD})
  add_library(ferry_pch_qt STATIC ${source})
  target_link_libraries(ferry_pch_qt PRIVATE Qt6::Core)
  target_precompile_headers(ferry_pch_qt PRIVATE ${FERRY_PCH_QT})
  add_library(ferry_pch_qt_gmime STATIC ${source})
  target_link_libraries(ferry_pch_qt_gmime PRIVATE Qt6::Core PkgConfig::GMIME)
  target_precompile_headers(ferry_pch_qt_gmime PRIVATE ${FERRY_PCH_QT})
  add_library(ferry_pch_test STATIC ${source})
  target_link_libraries(ferry_pch_test PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  target_precompile_headers(ferry_pch_test PRIVATE ${FERRY_PCH_TEST})
endfunction()

# Whether TARGET is compiled with what a library matching PATTERN hands on (its
# headers, its flags): it links such a library, or a library of ours that passes
# one on to those who link it.
function(ferry_compiles_with target pattern out)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT links)
    set(links "")
  endif()
  if(interface)
    list(APPEND links ${interface})
  endif()
  set(seen "")
  while(links)
    list(POP_FRONT links link)
    if(link MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${link} AND link MATCHES "^ferry_" AND NOT link IN_LIST seen)
      list(APPEND seen ${link})
      get_target_property(passed ${link} INTERFACE_LINK_LIBRARIES)
      if(passed)
        list(APPEND links ${passed})
      endif()
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Gives every library and program of our own below DIR (a source folder) with
# several C++ files its precompiled headers: the Qt set when it sees Qt, else
# the standard library set. Test programs have theirs from ferry_add_test.
function(ferry_precompile_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^ferry_pch_")
      continue()
    endif()
    get_target_property(precompiled ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(precompiled OR reused OR count LESS FERRY_PCH_MIN_SOURCES)
      continue()
    endif()
    ferry_compiles_with(${target} "^Qt6::" qt)
    ferry_compiles_with(${target} "^PkgConfig::GMIME$" gmime)
    if(qt AND gmime)
      target_precompile_headers(${target} REUSE_FROM ferry_pch_qt_gmime)
    elseif(qt)
      target_precompile_headers(${target} REUSE_FROM ferry_pch_qt)
    else()
      target_precompile_headers(${target} REUSE_FROM ferry_pch_std)
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    ferry_precompile_below(${child})
  endforeach()
endfunction()

# ferry_add_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest program; its cases are registered with ctest one by one.
# The program's main starts a QApplication on the offscreen platform.
function(ferry_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ferry_test_main GTest::gtest GTest::gmock)
  list(LENGTH T_SOURCES count)
  if(count GREATER_EQUAL FERRY_PCH_MIN_SOURCES)
    target_precompile_headers(${name} REUSE_FROM ferry_pch_test)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
