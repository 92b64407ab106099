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
  configure_file("${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp.in" "${generated}" @ONLY)
  set(${out} "${generated}" PARENT_SCOPE)
endfunction()

# One test program per folder that has tests: <name>_tests.
function(kw_folder_tests folder name)
  if(NOT KW_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/tests/*.cpp")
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
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name}_tests PRIVATE "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}/${folder}/tests")
  target_compile_definitions(${name}_tests PRIVATE KW_TESTDATA="${CMAKE_SOURCE_DIR}/testdata")
  kw_unity(${name}_tests)
  # Every test file parses GoogleTest and GoogleMock (over 100,000 lines),
  # and a subsystem's tests the application object's headers too: parsed
  # once a program instead of once a file.
  if(KW_PCH)
    target_precompile_headers(${name}_tests PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>
                              <functional> <memory> ${KW_TEST_PCH_HEADERS})
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KW_TESTDATA=${CMAKE_SOURCE_DIR}/testdata")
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
  set(KW_TEST_PCH_HEADERS "${CMAKE_SOURCE_DIR}/shell/KestrelwickApp.h")
  foreach(folder IN LISTS folders)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${folder}")
      kw_folder_tests(${folder} ${folder} ${name})
    endif()
  endforeach()
endfunction()
