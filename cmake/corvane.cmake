# Shared build helpers: warnings, sanitizers and the library/test shapes every folder uses.

add_library(corvane_options INTERFACE)
target_compile_options(corvane_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(corvane_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# g++ 12's sanitizer instrumentation raises false "may be used uninitialized" warnings inside the standard
# library's regex and function templates; keep them visible but not fatal in sanitizer builds.
if(NOT CORVANE_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-error=maybe-uninitialized)
endif()
if(CORVANE_SANITIZE STREQUAL "address")
  # float-cast-overflow is not part of "undefined": a number from a script converted to an integer out of
  # range is exactly the fault the bridge must refuse, so it is checked too.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(CORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT CORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CORVANE_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Build settings shared by the framework and the tools (script key seed and table).
string(LENGTH "${CORVANE_KEY_WORDS}" _corvane_words_len)
if(NOT _corvane_words_len EQUAL 70)
  message(FATAL_ERROR "CORVANE_KEY_WORDS must hold exactly 70 characters")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_settings.h.in ${PROJECT_BINARY_DIR}/generated/corvane_build_settings.h @ONLY)

# corvane_library(<target> [DIR <dir>] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A library from the .cpp files of one folder (not its sub-folders: each sub-folder is a room of its own).
function(corvane_library target)
  cmake_parse_arguments(ARG "" "DIR" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT _sources)
    # A room declared before its first source file still configures and links.
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${target} STATIC ${_sources})
  target_link_libraries(${target} PUBLIC corvane_options ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# corvane_test(<target> DEPS ... [SOURCES ...])
# One GoogleTest program per folder of tests; every test case becomes a CTest entry.
include(GoogleTest)
function(corvane_test target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE corvane_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# corvane_bench(<target> DEPS ... [SOURCES ...]): a Google Benchmark program.
function(corvane_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE corvane_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# corvane_fuzz(<target> DEPS ... SOURCES ...)
# With CORVANE_FUZZ (clang) a libFuzzer target; otherwise a replay program that runs the same entry point
# over files given on the command line, so the target always compiles with the rest of the tree.
function(corvane_fuzz target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(CORVANE_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  target_link_libraries(${target} PRIVATE corvane_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY CORVANE_FUZZ_TARGETS ${target})
endfunction()

# corvane_add_subdirs(): adds every folder below the current one that has a CMakeLists.txt, looking through
# folders without one, so a new room joins the build by having a CMakeLists.txt of its own.
function(corvane_add_subdirs)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB _children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${ARG_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${_child})
      if(EXISTS ${_child}/CMakeLists.txt)
        add_subdirectory(${_child})
      else()
        corvane_add_subdirs(DIR ${_child})
      endif()
    endif()
  endforeach()
endfunction()
