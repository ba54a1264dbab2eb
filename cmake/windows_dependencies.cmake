# The cross build's dependencies come from Debian packages of the build machine,
# never from the network: the JSON library's headers (plain C++, taken as they
# are) and GoogleTest built from the sources Debian ships.

# GCC 12's libstdc++ waits on an atomic (std::binary_semaphore, and through it the
# end of a std::stop_callback whose callback is running on another thread, as in
# every stop-aware condition variable wait) with a condition variable whose
# wake-up can be lost where there are no futexes: a stopped thread then waits for
# good and so does whoever joins it. winpthreads' POSIX semaphores lose nothing.
add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)

# Only the library's own folder is copied: adding the build machine's whole
# /usr/include would put glibc's headers before mingw's.
find_path(QUORVELLE_JSON_INCLUDE_DIR nlohmann/json.hpp
  PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_include ${PROJECT_BINARY_DIR}/third_party/include)
file(COPY ${QUORVELLE_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${json_include})
add_library(quorvelle_json INTERFACE)
target_include_directories(quorvelle_json SYSTEM INTERFACE ${json_include})
add_library(nlohmann_json::nlohmann_json ALIAS quorvelle_json)

function(quorvelle_add_googletest)
  set(source /usr/src/googletest)
  if(NOT EXISTS ${source}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${source} (Debian package googletest)")
  endif()
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${source} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock)
    if(NOT TARGET GTest::${library})  # newer sources name them so themselves
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endfunction()
