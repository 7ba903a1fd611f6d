# One static library per source folder, one test binary per folder.
#
#   vn_folder(NAME DIR [SHARED] [LIBS libs...])
#     DIR/*.cpp                     -> library vn_NAME (nothing when the folder has no sources yet)
#     DIR/tests/*_test.cpp          -> test binary NAME_tests, CTest label NAME
#     DIR/tests/*_threads_test.cpp  -> test binary NAME_threads_tests, label NAME_threads, which
#                                      both -L NAME and -L threads select
#                                      (the ThreadSanitizer build runs only these)
#     DIR/tests/fuzz/*_fuzz.cpp     -> a fuzz target each; its corpus is DIR/tests/corpus/<stem>/, and
#                                      DIR/tests/corpus/replay_only/<stem>/ holds inputs too slow to
#                                      fuzz with, replayed by the tests only
#     DIR/tests/*.cpp (others)      -> test helpers compiled into the folder's test binaries
#
# Each test suite of a binary is its own CTest entry (NAME_tests.Suite), found when CTest runs.
set(VN_ROOT ${CMAKE_SOURCE_DIR})
include(cmake/Precompiled.cmake)

# Kernels for processors with AVX2 (files named *AVX2.cpp) are compiled for AVX2 alone: out of
# unity batches, so that their neighbours stay plain SSE2, and without the shared precompiled
# header, which is built for the base instruction set.
function(vn_avx2_sources)
  foreach(src ${ARGN})
    if(src MATCHES "AVX2\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS -mavx2
        SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

function(vn_folder NAME DIR)
  cmake_parse_arguments(F "SHARED" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${VN_ROOT}/${DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${VN_ROOT}/${DIR}/*.h)
  vn_avx2_sources(${sources})
  if(NOT sources AND NOT headers)
    return()
  endif()
  if(NOT sources)
    add_library(vn_${NAME} INTERFACE)
    target_include_directories(vn_${NAME} INTERFACE ${VN_ROOT})
    target_link_libraries(vn_${NAME} INTERFACE ${F_LIBS} Threads::Threads)
    vn_folder_tests(${NAME} ${DIR} vn_${NAME})
    return()
  endif()
  if(F_SHARED)
    add_library(vn_${NAME} SHARED ${sources})
  else()
    add_library(vn_${NAME} STATIC ${sources})
  endif()
  target_include_directories(vn_${NAME} PUBLIC ${VN_ROOT})
  target_link_libraries(vn_${NAME} PUBLIC ${F_LIBS} Threads::Threads)
  vn_use_library_pch(vn_${NAME})
  vn_folder_tests(${NAME} ${DIR} vn_${NAME})
endfunction()

function(vn_folder_tests NAME DIR LIB)
  if(NOT VN_TESTS)
    return()
  endif()
  file(GLOB all_tests CONFIGURE_DEPENDS ${VN_ROOT}/${DIR}/tests/*.cpp)
  file(GLOB thread_tests CONFIGURE_DEPENDS ${VN_ROOT}/${DIR}/tests/*_threads_test.cpp)
  file(GLOB plain_tests CONFIGURE_DEPENDS ${VN_ROOT}/${DIR}/tests/*_test.cpp)
  set(helpers ${all_tests})
  if(plain_tests)
    list(REMOVE_ITEM helpers ${plain_tests})
  endif()
  if(thread_tests)
    list(REMOVE_ITEM plain_tests ${thread_tests})
  endif()
  if(plain_tests AND NOT VN_SANITIZE STREQUAL "thread")
    vn_test_binary(${NAME}_tests "${plain_tests};${helpers}" ${LIB} ${DIR} "${NAME}")
  endif()
  if(thread_tests)
    vn_test_binary(${NAME}_threads_tests "${thread_tests};${helpers}" ${LIB} ${DIR} "${NAME}_threads")
    set_property(GLOBAL APPEND PROPERTY VN_THREAD_TEST_TARGETS ${NAME}_threads_tests)
  endif()
  if(NOT VN_SANITIZE STREQUAL "thread")
    vn_fuzz_targets(${NAME} ${DIR} ${LIB})
  endif()
endfunction()

# LABELS may be a list. Besides one CTest entry per suite (cmake/TestSuites.cmake), the binary
# runs once whole in random order (NAME.shuffled, label shuffle): a test that leaves global state
# changed fails there. Tests that cannot share a process (each kind of X server wants its own)
# are split by gtest filters listed in VN_PROCESS_GROUPS_<binary>: one random-order run each.
# Binaries labelled jack run one at a time: two JACK servers on a busy machine miss periods.
# VN_EXTRA_LABELS_<binary> adds labels to a binary that vn_folder makes.
function(vn_test_binary TARGET SOURCES LIB DIR LABELS)
  list(APPEND LABELS ${VN_EXTRA_LABELS_${TARGET}})
  set(lock "")
  if("jack" IN_LIST LABELS)
    set(lock jack_server)
  endif()
  add_executable(${TARGET} ${SOURCES})
  target_link_libraries(${TARGET} PRIVATE ${LIB} vn_testing vn_rttrap GTest::gtest GTest::gtest_main)
  target_compile_definitions(${TARGET} PRIVATE VN_TEST_DATA="${VN_ROOT}/${DIR}/tests/data")
  vn_use_test_pch(${TARGET})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(VN_BINARY [=[$<TARGET_FILE:${TARGET}>]=])
set(VN_PREFIX [=[${TARGET}.]=])
set(VN_LABELS [=[${LABELS}]=])
set(VN_TIMEOUT 600)
set(VN_LOCK [=[${lock}]=])
set(VN_DIR [=[${CMAKE_CURRENT_BINARY_DIR}]=])
set(VN_RESULTS [=[${CMAKE_BINARY_DIR}/test-results]=])
set(VN_SUITES [=[${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites.cmake]=])
include([=[${VN_ROOT}/cmake/TestSuites.cmake]=])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  if(NOT DEFINED VN_PROCESS_GROUPS_${TARGET})
    add_test(NAME ${TARGET}.shuffled COMMAND ${TARGET} --gtest_shuffle)
    set_tests_properties(${TARGET}.shuffled PROPERTIES LABELS "${LABELS};shuffle" TIMEOUT 1200
                         RESOURCE_LOCK "${lock}")
    return()
  endif()
  set(group 0)
  foreach(filter IN LISTS VN_PROCESS_GROUPS_${TARGET})
    math(EXPR group "${group} + 1")
    add_test(NAME ${TARGET}.shuffled${group} COMMAND ${TARGET} --gtest_shuffle --gtest_filter=${filter})
    set_tests_properties(${TARGET}.shuffled${group} PROPERTIES LABELS "${LABELS};shuffle" TIMEOUT 1200
                         RESOURCE_LOCK "${lock}")
  endforeach()
endfunction()

# Every fuzz target is also built with a replay driver and run over its corpus as a test;
# with VN_FUZZ (clang) it is built as a real libFuzzer binary instead.
function(vn_fuzz_targets NAME DIR LIB)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${VN_ROOT}/${DIR}/tests/fuzz/*_fuzz.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    set(target ${NAME}_${stem})
    set(corpus ${VN_ROOT}/${DIR}/tests/corpus/${stem})
    if(VN_FUZZ)
      add_executable(${target} ${src})
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${target} PRIVATE ${LIB})
    else()
      add_executable(${target} ${src} ${VN_ROOT}/testing/FuzzReplayMain.cpp)
      target_link_libraries(${target} PRIVATE ${LIB})
      set(inputs ${corpus})
      if(IS_DIRECTORY ${VN_ROOT}/${DIR}/tests/corpus/replay_only/${stem})
        list(APPEND inputs ${VN_ROOT}/${DIR}/tests/corpus/replay_only/${stem})
      endif()
      add_test(NAME ${target}_replay COMMAND ${target} ${inputs})
      set_tests_properties(${target}_replay PROPERTIES LABELS "${NAME};fuzz")
    endif()
  endforeach()
endfunction()
