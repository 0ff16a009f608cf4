# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# tarvo_library(NAME <lib> DIRS <folders...> [EXCLUDE <folders...>] [DEPS <libs...>])
#   A static library from every .cpp under DIRS (recursively), leaving out
#   EXCLUDE folders and any apps/ folder (program entry points).
# tarvo_program(NAME <PROGRAM> SOURCE <main.cpp> DEPS <libs...>)
#   A thin executable over its libraries; the target `programs` builds them all.
# tarvo_test(NAME <test> DIRS <folders...> DEPS <libs...>)
#   A GoogleTest executable from every .cpp under DIRS, registered with CTest.

function(tarvo_library)
  cmake_parse_arguments(A "" "NAME" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/apps/")
  foreach(x ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${x}/")
  endforeach()
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  endif()
endfunction()

function(tarvo_program)
  cmake_parse_arguments(A "" "NAME;SOURCE" "DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCE})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY TARVO_PROGRAMS ${A_NAME})
  # Every program gets the windowed user interface when it was built.
  if(TARGET tarvo_ui)
    target_link_libraries(${A_NAME} PRIVATE tarvo_ui)
  endif()
endfunction()

function(tarvo_test)
  cmake_parse_arguments(A "" "NAME" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    # A test folder whose sources are still being written.
    # A placeholder keeps the folder's other commands (add_dependencies) valid.
    message(STATUS "${A_NAME}: no test sources yet, skipped")
    add_custom_target(${A_NAME})
    return()
  endif()
  add_executable(${A_NAME} ${srcs})
  # Test programs stay out of the components folder the menu starts programs from.
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Line tables are enough for a failing test's backtrace; full debug
  # information of GoogleTest's templates made test sources compile about a
  # third slower (the libraries and programs keep theirs).
  target_compile_options(${A_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  target_compile_definitions(${A_NAME} PRIVATE
    TARVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVO_PROGRAM_DIR="${CMAKE_BINARY_DIR}/TARVOCOMPONENTS")
  # GoogleTest's headers parsed once for every test program (tests/CMakeLists.txt);
  # the Qt ones are compiled with other options and parse their own. Through
  # the precompiled header GCC 12 no longer sees the standard library's
  # inlined string copies as system code and warns falsely of their bounds.
  if(TARGET tarvo_test_pch AND NOT platform_qt IN_LIST A_DEPS)
    target_precompile_headers(${A_NAME} REUSE_FROM tarvo_test_pch)
    target_compile_options(${A_NAME} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TARVO_UI=console")
endfunction()
