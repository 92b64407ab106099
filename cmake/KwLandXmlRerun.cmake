# Runs again the tests of a test program during which a LandXML file was
# parsed, with the environment CTest gives (KW_LANDXML_PARSE_THREAD=1: every
# file parsed on a thread of its own). Run with cmake -P:
#   PROGRAM   the test program
#   LISTS     the lists its CTest tests wrote (comma separated), one full
#             test name a line (model/tests/LandXmlParsedTestsMain.cpp)
#   FLAGFILE  where to write the GoogleTest flag file that selects them (a
#             filter of every name can be longer than a command line may be)
# Passes when no test parsed a LandXML file.
string(REPLACE "," ";" lists "${LISTS}")
set(names)
foreach(list IN LISTS lists)
  if(NOT EXISTS "${list}")
    message(FATAL_ERROR "${list} is missing: the test that writes it did not run (run the program's tests with "
                        "CTest, which runs them before this one).")
  endif()
  file(STRINGS "${list}" parsed)
  list(APPEND names ${parsed})
endforeach()
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
get_filename_component(program_name "${PROGRAM}" NAME)
if(count EQUAL 0)
  message(STATUS "No test of ${program_name} parsed a LandXML file.")
  return()
endif()
list(JOIN names ":" filter)
file(WRITE "${FLAGFILE}" "--gtest_filter=${filter}\n")
message(STATUS "${count} tests of ${program_name} parsed a LandXML file; they run again with every file parsed "
               "on a thread of its own.")
execute_process(COMMAND "${PROGRAM}" "--gtest_flagfile=${FLAGFILE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program_name} failed (${result}) with every LandXML file parsed on a thread of its own.")
endif()
