# Helpers that keep the folder layout the only thing to maintain: sources are
# found by folder, tests by <folder>/tests.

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
  foreach(folder IN LISTS folders)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${folder}")
      kw_folder_tests(${folder} ${folder} ${name})
    endif()
  endforeach()
endfunction()
