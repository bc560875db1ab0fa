# One small function for every kind of target of the project.
#   tri_library(NAME [SRCS ...] DEPS ...)      a library; without SRCS, header-only
#   tri_program(NAME SRCS ... DEPS ... [KIND lattice|exact|count|tool])
#   tri_test(NAME SRCS ... DEPS ...)           a GoogleTest program, run by CTest
#   tri_fuzz(NAME SRCS ... DEPS ...)           a libFuzzer target
#   tri_bench(NAME SRCS ... DEPS ...)          a Google Benchmark program
#
# Every program with a KIND joins the one list of programs: the build writes
# it to programs.txt (name and kind per line, for scripts) and to the header
# programs/list.h (for tests and fuzz targets), so that nothing else keeps a
# list of its own. The sources of lattice and exact programs are also built
# without their main into NAME_entry, reached through that header.
#
# A library NAME is the target tri_NAME (its archive libtri_NAME.a), so that
# it clashes with no other project's targets in a build that holds both,
# and trilattice::NAME, the name to link it by: inside the build an alias,
# outside it the installed package's target. Only commands that need the
# real target (target_link_libraries on it, target_compile_definitions)
# name tri_NAME. The libraries of the layer folders (not tests/, bench/ or
# programs/) are installed with their folder's headers, for
# find_package(trilattice).
# The targets a DEPS list names: each library of the project by its
# trilattice:: name (an unknown one is then an error), the rest as given.
function(tri_deps out)
  set(deps "")
  foreach(dep ${ARGN})
    if(TARGET trilattice::${dep})
      list(APPEND deps trilattice::${dep})
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

function(tri_library name)
  cmake_parse_arguments(A "" "" "SRCS;DEPS" ${ARGN})
  tri_deps(deps ${A_DEPS})
  set(target tri_${name})
  set(include $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/trilattice>)
  if(A_SRCS)
    add_library(${target} STATIC ${A_SRCS})
    target_include_directories(${target} PUBLIC ${include})
    target_link_libraries(${target} PUBLIC ${deps})
    target_compile_features(${target} PUBLIC cxx_std_20)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include})
    target_link_libraries(${target} INTERFACE ${deps})
    target_compile_features(${target} INTERFACE cxx_std_20)
  endif()
  add_library(trilattice::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^(tests|bench|programs)")
    install(TARGETS ${target} EXPORT trilattice ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/trilattice/${folder}
            FILES_MATCHING PATTERN "*.h")
  endif()
endfunction()

function(tri_program name)
  cmake_parse_arguments(A "" "KIND" "SRCS;DEPS" ${ARGN})
  tri_deps(deps ${A_DEPS})
  add_executable(${name} ${A_SRCS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${deps})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  if(A_KIND)
    set_property(GLOBAL APPEND PROPERTY tri_programs "${name}:${A_KIND}")
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Its manual page, from its --help text.
    set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name}
                               -DVERSION=${PROJECT_VERSION} -DOUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/man.cmake
                       DEPENDS ${name} ${PROJECT_SOURCE_DIR}/cmake/man.cmake VERBATIM)
    add_custom_target(${name}_man ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(A_KIND STREQUAL "lattice" OR A_KIND STREQUAL "exact")
    add_library(${name}_entry STATIC ${A_SRCS})
    target_compile_definitions(${name}_entry PRIVATE TRI_NO_MAIN)
    target_include_directories(${name}_entry PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_entry PUBLIC ${deps})
  endif()
endfunction()

# After every program: writes the list and defines program_list, the
# library of every lattice and exact program's description.
function(tri_program_list)
  get_property(all GLOBAL PROPERTY tri_programs)
  set(text "")
  set(lattice "")
  set(exact "")
  set(names "")
  set(decls "")
  add_library(program_list INTERFACE)
  foreach(entry ${all})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 kind)
    string(APPEND text "${name} ${kind}\n")
    list(APPEND names ${name})
    if(kind STREQUAL "lattice" OR kind STREQUAL "exact")
      string(APPEND decls "Program ${name}();\n")
      string(APPEND ${kind} "${name}(), ")
      target_link_libraries(program_list INTERFACE ${name}_entry)
    endif()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/gen/programs/list.h
       "// Written by the build: every lattice program it builds.\n#pragma once\n\n"
       "#include <vector>\n\n#include \"programs/driver.h\"\n\nnamespace tri {\n\n${decls}\n"
       "inline std::vector<Program> heuristic_programs() { return {${lattice}}; }\n"
       "inline std::vector<Program> exact_programs() { return {${exact}}; }\n\n}  // namespace tri\n")
  target_include_directories(program_list INTERFACE ${PROJECT_BINARY_DIR}/gen)
  set_property(GLOBAL PROPERTY tri_program_names ${names})
  # Every program and its manual page, without the tests.
  add_custom_target(programs)
  foreach(name ${names})
    add_dependencies(programs ${name} ${name}_man)
  endforeach()
endfunction()

# Every program of the list and its manual page, for tests that run them.
function(tri_needs_programs target)
  get_property(names GLOBAL PROPERTY tri_program_names)
  foreach(name ${names})
    add_dependencies(${target} ${name} ${name}_man)
  endforeach()
endfunction()

function(tri_test name)
  cmake_parse_arguments(A "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${A_SRCS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tri_deps(deps ${A_DEPS})
  target_link_libraries(${name} PRIVATE ${deps} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TRI_BIN="${PROJECT_BINARY_DIR}/bin"
                                             TRI_SRC="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

function(tri_fuzz name)
  cmake_parse_arguments(A "" "" "SRCS;DEPS" ${ARGN})
  tri_deps(deps ${A_DEPS})
  add_executable(${name} ${A_SRCS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${deps})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

function(tri_bench name)
  cmake_parse_arguments(A "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${A_SRCS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tri_deps(deps ${A_DEPS})
  target_link_libraries(${name} PRIVATE ${deps} benchmark::benchmark)
endfunction()
