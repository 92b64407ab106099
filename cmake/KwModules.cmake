# Helpers that keep the folder layout the only thing to maintain: sources are
# found by folder, tests by <folder>/tests.

# Unity builds: a target's sources are compiled in batches of about
# KW_UNITY_BATCH files of one folder each, so that the headers every file of
# a folder includes are parsed once a batch instead of once a file. Files
# that carry options of their own (SKIP_UNITY_BUILD_INCLUSION, or per-file
# definitions and options) are compiled alone.
option(KW_UNITY "Compile each folder's sources in unity batches" ON)
option(KW_PCH "Precompile the headers that every file of a target includes" ON)
set(KW_UNITY_BATCH 8 CACHE STRING "Files of one folder in a unity batch")

function(kw_unity target)
  if(NOT KW_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(folders)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${target_dir}")
    foreach(prop SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS)
      get_source_file_property(value "${abs}" TARGET_DIRECTORY ${target} ${prop})
      if(value)
        set(abs)
        break()
      endif()
    endforeach()
    if(NOT abs)
      continue()
    endif()
    get_filename_component(dir "${abs}" DIRECTORY)
    file(RELATIVE_PATH dir "${CMAKE_SOURCE_DIR}" "${dir}")
    string(MAKE_C_IDENTIFIER "${dir}" id)
    if(NOT DEFINED files_${id})
      list(APPEND folders ${id})
      set(files_${id})
    endif()
    list(APPEND files_${id} "${abs}")
  endforeach()
  foreach(id IN LISTS folders)
    # Batches of even size: a folder of 9 files makes two of 4 and 5, not
    # one of 8 and one of 1.
    list(LENGTH files_${id} n)
    math(EXPR batches "(${n} + ${KW_UNITY_BATCH} - 1) / ${KW_UNITY_BATCH}")
    set(i 0)
    foreach(abs IN LISTS files_${id})
      math(EXPR batch "${i} * ${batches} / ${n}")
      set_source_files_properties("${abs}" TARGET_DIRECTORY ${target} PROPERTIES
        UNITY_GROUP "${id}_${batch}")
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Sources of a folder, without its tests.
function(kw_folder_sources out folder)
  file(GLOB srcs CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_SOURCE_DIR}/${folder}/*/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# The source that builds cmake/lsan.supp into a program (sanitizer builds).
function(kw_lsan_suppressions_source out)
  set(generated "${CMAKE_BINARY_DIR}/kw_lsan_suppressions.cpp")
  file(READ "${CMAKE_SOURCE_DIR}/cmake/lsan.supp" KW_LSAN_SUPPRESSIONS)
  # An edited list is built in at the next build, not only at a fresh configure.
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp.in" "${generated}" @ONLY)
  set(${out} "${generated}" PARENT_SCOPE)
endfunction()

set(KW_TEST_COMPILE_OPTIONS -O0 -g0 CACHE STRING "Options the test programs' own sources compile with (after the build type's)")

# One test program per folder that has tests: <name>_tests.
function(kw_folder_tests folder name)
  if(NOT KW_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/tests/*.cpp")
  # A file shared with a benchmark is compiled once, in a target of its own.
  if(KW_TEST_SOURCES_BUILT_APART)
    list(REMOVE_ITEM tests ${KW_TEST_SOURCES_BUILT_APART})
  endif()
  if(NOT tests)
    return()
  endif()
  if(KW_SANITIZE)
    # LeakSanitizer's suppressions built into the program (see
    # cmake/lsan_suppressions.cpp.in).
    kw_lsan_suppressions_source(lsan_src)
    list(APPEND tests ${lsan_src})
  endif()
  add_executable(${name}_tests ${tests})
  # The library's programs have a main of their own (see kw_core_library),
  # the platform layers' GoogleTest's.
  if(KW_TEST_MAIN)
    set(main ${KW_TEST_MAIN})
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock ${main})
  target_include_directories(${name}_tests PRIVATE "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}/${folder}/tests")
  target_compile_definitions(${name}_tests PRIVATE KW_TESTDATA="${CMAKE_SOURCE_DIR}/testdata")
  # Test code is compiled without optimisation or debug information: the
  # test programs are most of a clean build, and what their tests run is
  # the library's code, which keeps the build's own options. Measured on one
  # unity batch of tests: -O0 -g0 takes 40 % of the compile time of -O2 -g1.
  target_compile_options(${name}_tests PRIVATE ${KW_TEST_COMPILE_OPTIONS})
  kw_unity(${name}_tests)
  # Every test file parses GoogleTest and GoogleMock (over 100,000 lines),
  # and a subsystem's tests the application object's headers too: parsed
  # once a program instead of once a file.
  # The library's test programs share the precompiled header of
  # <library>_test_pch (see kw_core_library), the platform layers' programs
  # that of kwplatform_test_pch (see platform/CMakeLists.txt). A precompiled
  # header must be compiled with the options of the files that use it: every
  # test program takes the threads option its owner was compiled with.
  if(KW_PCH)
    if(KW_TEST_PCH_OWNER)
      target_compile_options(${name}_tests PRIVATE -pthread)
      target_precompile_headers(${name}_tests REUSE_FROM ${KW_TEST_PCH_OWNER})
    else()
      target_precompile_headers(${name}_tests PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>
                                <functional> <memory>)
    endif()
  endif()
  kw_add_test_shards(${name}_tests "${tests}")
endfunction()

# CTest runs a test program as a few shards (GoogleTest's own sharding), not
# as a process a test: starting a process maps the program and sets up the
# window layer, fonts and resources, which costs more than most tests.
# Shards of about KW_TESTS_PER_SHARD tests keep both cores of a small CI
# machine busy to the end. A failing test is named in its shard's output
# (ctest --output-on-failure). A test that needs a process of its own (it
# exits, or leaves state behind that later tests would meet) says so in its
# source with a line
#     // kw-own-process: Suite.Name -- the reason
# and runs alone, under its own CTest name. A test of the screen back end
# says so with a line
#     // kw-on-screen: Suite.Name -- what it shows
# and runs alone on a virtual display of its own (xvfb-run), so that the
# screen back end is tested wherever the tests run, not only at a desk.
find_program(KW_XVFB_RUN xvfb-run)
set(KW_TESTS_PER_SHARD 40 CACHE STRING "About how many tests a CTest shard of a test program runs")

# The tests a source names in its lines "// <mark>: Suite.Name -- why",
# appended to the list `out`.
function(kw_test_marks src mark out)
  set(found ${${out}})
  file(STRINGS "${src}" lines REGEX "${mark}: ")
  foreach(line IN LISTS lines)
    if(line MATCHES "${mark}: ([A-Za-z0-9_./*]+)")
      list(APPEND found "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kw_add_test_shards target sources)
  set(count 0)
  set(own)
  set(screen)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    file(STRINGS "${src}" defs REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    list(LENGTH defs n)
    math(EXPR count "${count} + ${n}")
    kw_test_marks("${src}" kw-own-process own)
    kw_test_marks("${src}" kw-on-screen screen)
  endforeach()
  math(EXPR shards "(${count} + ${KW_TESTS_PER_SHARD} - 1) / ${KW_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(env "KW_TESTDATA=${CMAKE_SOURCE_DIR}/testdata")
  set(args)
  set(names)
  # Under the sanitizers the display's own libraries (the GL driver SDL
  # loads and unloads) leave allocations no suppression can name.
  set(screen_env "${env}")
  if(KW_SANITIZE)
    list(APPEND screen_env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(screen AND KW_XVFB_RUN)
    foreach(test IN LISTS screen)
      add_test(NAME ${target}.${test}.on_screen
        COMMAND ${KW_XVFB_RUN} -a $<TARGET_FILE:${target}> --gtest_filter=${test})
      # One display at a time: xvfb-run's choice of a free display is not
      # safe against another one starting beside it.
      set_tests_properties(${target}.${test}.on_screen PROPERTIES ENVIRONMENT "${screen_env}" RESOURCE_LOCK kw_xvfb)
    endforeach()
  endif()
  # The shards leave out the tests that run alone.
  set(alone ${own})
  if(KW_XVFB_RUN)
    list(APPEND alone ${screen})
  endif()
  if(alone)
    list(JOIN alone ":" joined)
    set(args "--gtest_filter=-${joined}")
  endif()
  if(own)
    foreach(test IN LISTS own)
      add_test(NAME ${target}.${test} COMMAND ${target} --gtest_filter=${test})
      set_tests_properties(${target}.${test} PROPERTIES ENVIRONMENT "${env}")
      list(APPEND names ${target}.${test})
    endforeach()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR number "${i} + 1")
    set(test ${target}.shard${number}of${shards})
    add_test(NAME ${test} COMMAND ${target} ${args})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT
                         "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    list(APPEND names ${test})
  endforeach()
  if(KW_TEST_MAIN)
    kw_add_landxml_rerun(${target} "${names}")
  endif()
endfunction()

# Large LandXML files are parsed on a thread of their own, small ones on the
# reading thread. The library's test programs (their main,
# model/tests/LandXmlParsedTestsMain.cpp) list, a list for each CTest test of
# the program, the tests during which a LandXML file was parsed, however it
# was reached; <target>.landxml_parse_thread runs after them and runs
# exactly those tests again with every file parsed on its own thread
# (cmake/KwLandXmlRerun.cmake). It passes when there are none.
function(kw_add_landxml_rerun target tests)
  set(folder "${CMAKE_BINARY_DIR}/landxml-parsed")
  set(lists)
  foreach(test IN LISTS tests)
    set(list "${folder}/${test}.txt")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KW_LANDXML_PARSED_TESTS=${list}")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_SETUP ${target}.landxml_parsed)
    list(APPEND lists "${list}")
  endforeach()
  list(JOIN lists "," joined)
  add_test(NAME ${target}.landxml_parse_thread
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${target}>" "-DLISTS=${joined}"
            "-DFLAGFILE=${folder}/${target}.rerun-flags" -P "${CMAKE_SOURCE_DIR}/cmake/KwLandXmlRerun.cmake")
  set_tests_properties(${target}.landxml_parse_thread PROPERTIES
    ENVIRONMENT "KW_TESTDATA=${CMAKE_SOURCE_DIR}/testdata;KW_LANDXML_PARSE_THREAD=1"
    FIXTURES_REQUIRED ${target}.landxml_parsed)
endfunction()

function(kw_core_library name folders)
  set(all)
  foreach(folder IN LISTS folders)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${folder}")
      kw_folder_sources(srcs ${folder})
      list(APPEND all ${srcs})
    endif()
  endforeach()
  if(NOT all)
    set(all "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${all})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  kw_unity(${name})
  # Most of the library's files reach the application object, and through
  # it the window layer.
  if(KW_PCH)
    target_precompile_headers(${name} PRIVATE "${CMAKE_SOURCE_DIR}/shell/KestrelwickApp.h" <string> <vector>
                              <cstring> <cmath> <algorithm>)
  endif()
  # The library's test programs compile with the same options, so they share
  # one precompiled header, built once for the build rather than once a
  # program. It has a target of its own: a test program that owned it would
  # be built whole for every other one that reuses it.
  if(KW_PCH AND KW_BUILD_TESTS)
    add_library(${name}_test_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    target_link_libraries(${name}_test_pch PRIVATE ${name} GTest::gtest GTest::gmock)
    target_compile_definitions(${name}_test_pch PRIVATE KW_TESTDATA="${CMAKE_SOURCE_DIR}/testdata")
    target_compile_options(${name}_test_pch PRIVATE ${KW_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${name}_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>
                              <functional> <memory> "${CMAKE_SOURCE_DIR}/shell/KestrelwickApp.h")
    set(KW_TEST_PCH_OWNER ${name}_test_pch)
  endif()
  # The main of the library's test programs, compiled once for all of them.
  if(KW_BUILD_TESTS)
    set(main_source "${CMAKE_SOURCE_DIR}/model/tests/LandXmlParsedTestsMain.cpp")
    list(APPEND KW_TEST_SOURCES_BUILT_APART "${main_source}")
    add_library(${name}_test_main OBJECT "${main_source}")
    target_link_libraries(${name}_test_main PRIVATE ${name} GTest::gtest)
    target_compile_options(${name}_test_main PRIVATE ${KW_TEST_COMPILE_OPTIONS})
    set(KW_TEST_MAIN ${name}_test_main)
  endif()
  foreach(folder IN LISTS folders)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${folder}")
      kw_folder_tests(${folder} ${folder} ${name})
    endif()
  endforeach()
endfunction()
