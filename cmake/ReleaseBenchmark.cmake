# Google Benchmark built for release. Debian's library is built without
# NDEBUG, so it reports a debug build and warns on every run; this builds the
# same version from Debian's source package, alongside the project, and falls
# back to Debian's library when the source cannot be had (offline, say).
#
# Sets BUMPSHOW_BENCHMARK_MAIN to the target that benchmarks link.
include_guard(GLOBAL)
include(ExternalProject)

option(BUMPSHOW_RELEASE_BENCHMARK "Build Google Benchmark for release from Debian's source" ON)

function(bumpshow_release_benchmark)
  set(BUMPSHOW_BENCHMARK_MAIN benchmark::benchmark_main PARENT_SCOPE)
  if(NOT BUMPSHOW_RELEASE_BENCHMARK)
    return()
  endif()
  set(deps ${CMAKE_BINARY_DIR}/_deps/benchmark)
  execute_process(
    COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" libbenchmark-dev
    OUTPUT_VARIABLE installed RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT installed MATCHES "^([^ ]+) (([^-]+)-[^-]+)$")
    message(STATUS "Benchmarks: Debian's Google Benchmark (libbenchmark-dev not found)")
    return()
  endif()
  set(package ${CMAKE_MATCH_1})
  set(version ${CMAKE_MATCH_2})
  set(upstream ${CMAKE_MATCH_3})
  set(source ${deps}/${package}-${upstream})
  set(failed ${deps}/fetch-failed)
  if(EXISTS ${failed})
    message(STATUS "Benchmarks: Debian's Google Benchmark, built for debug "
                   "(remove ${deps} to fetch the source again)")
    return()
  endif()
  if(NOT EXISTS ${source}/CMakeLists.txt)
    message(STATUS "Benchmarks: fetching Debian's source of ${package} ${version}")
    execute_process(
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/debian-source ${package} ${version} ${deps}
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT status EQUAL 0 OR NOT EXISTS ${source}/CMakeLists.txt)
      string(STRIP "${error}" error)
      string(REGEX REPLACE ".*\n" "" error "${error}")
      file(WRITE ${failed} "${error}\n")
      message(STATUS "Benchmarks: Debian's Google Benchmark, built for debug (${error})")
      return()
    endif()
  endif()

  set(prefix ${deps}/install)
  set(library ${prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}benchmark${CMAKE_STATIC_LIBRARY_SUFFIX})
  set(main ${prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}benchmark_main${CMAKE_STATIC_LIBRARY_SUFFIX})
  ExternalProject_Add(benchmark_release
    SOURCE_DIR ${source}
    BINARY_DIR ${deps}/build
    INSTALL_DIR ${prefix}
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_INSTALL_LIBDIR=lib
      -DGIT_VERSION=${upstream}
      -DBENCHMARK_ENABLE_TESTING=OFF
      -DBENCHMARK_ENABLE_GTEST_TESTS=OFF
      -DBENCHMARK_ENABLE_WERROR=OFF
      -DBENCHMARK_INSTALL_DOCS=OFF
    BUILD_BYPRODUCTS ${library} ${main})
  # The headers come with the build; the folder must exist now.
  file(MAKE_DIRECTORY ${prefix}/include)
  add_library(bumpshow_benchmark STATIC IMPORTED GLOBAL)
  set_target_properties(bumpshow_benchmark PROPERTIES
    IMPORTED_LOCATION ${library}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE
    INTERFACE_LINK_LIBRARIES "Threads::Threads;rt")
  add_dependencies(bumpshow_benchmark benchmark_release)
  add_library(bumpshow_benchmark_main STATIC IMPORTED GLOBAL)
  set_target_properties(bumpshow_benchmark_main PROPERTIES
    IMPORTED_LOCATION ${main}
    INTERFACE_LINK_LIBRARIES bumpshow_benchmark)
  message(STATUS "Benchmarks: Google Benchmark ${version} built for release")
  set(BUMPSHOW_BENCHMARK_MAIN bumpshow_benchmark_main PARENT_SCOPE)
endfunction()

bumpshow_release_benchmark()
