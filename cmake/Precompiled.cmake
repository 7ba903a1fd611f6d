# Precompiled standard headers: one for the libraries, one with GoogleTest for the test
# binaries, each built once and reused by every target of its kind (same flags, so the same
# precompiled header is valid for all of them).
option(VN_PCH "Precompile the standard and GoogleTest headers" ON)

set(VN_PCH_HEADERS <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <string> <string_view> <thread> <vector>)

if(VN_PCH)
  add_library(vn_pch OBJECT ${VN_ROOT}/cmake/Precompiled.cpp)
  target_precompile_headers(vn_pch PRIVATE ${VN_PCH_HEADERS})
  if(VN_TESTS)
    # Test binaries are executables: built without -fPIC, as the compiler's default PIE.
    add_library(vn_test_pch OBJECT ${VN_ROOT}/cmake/Precompiled.cpp)
    set_target_properties(vn_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_libraries(vn_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(vn_test_pch PRIVATE ${VN_PCH_HEADERS} <gtest/gtest.h>)
  endif()
endif()

function(vn_use_library_pch TARGET)
  if(VN_PCH)
    target_precompile_headers(${TARGET} REUSE_FROM vn_pch)
  endif()
endfunction()

function(vn_use_test_pch TARGET)
  set_target_properties(${TARGET} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(VN_PCH)
    target_precompile_headers(${TARGET} REUSE_FROM vn_test_pch)
  endif()
endfunction()
