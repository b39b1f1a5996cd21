# Build settings shared by every target of the project, and the helpers that make its targets.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Known faults in Debian's libraries that clang's sanitizers would report in our builds.
set(QUORVIN_SANITIZER_IGNORELIST ${CMAKE_CURRENT_LIST_DIR}/ubsan-ignore.txt)
function(quorvin_sanitizer_ignorelist)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize-ignorelist=${QUORVIN_SANITIZER_IGNORELIST})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVIN_SANITIZER_IGNORELIST})
  endif()
endfunction()

if(QUORVIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  quorvin_sanitizer_ignorelist()
endif()

if(QUORVIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVIN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Undefined behaviour stops the program, so libFuzzer records it as a finding.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  quorvin_sanitizer_ignorelist()
endif()

# Our own code builds with every warning as an error; generated and third-party code does not.
# GCC 12 at -O3 (Release) reports -Wrestrict inside std::string concatenation where nothing
# overlaps (a known false positive of that release), so Release builds with GCC 12 leave it out.
function(quorvin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
                         $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endfunction()

# quorvin_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of our code whose headers are included from the repository root.
function(quorvin_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC_LIBS} PRIVATE ${arg_PRIVATE_LIBS})
  quorvin_warnings(${name})
endfunction()

# quorvin_test(name LIBS ... [SOURCES ...])
# One GoogleTest program from the *.cpp files of the calling folder (or the SOURCES given); each of
# its tests becomes a CTest test.
function(quorvin_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT arg_SOURCES)
    file(GLOB arg_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gmock GTest::gtest_main)
  quorvin_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
