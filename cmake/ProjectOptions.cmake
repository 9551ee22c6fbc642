# Warnings for our own targets: call ov_project_target(<target>) on each library
# and executable this project defines.
# With RODERAD_WERROR (the test command turns it on) any warning stops the build.
option(RODERAD_WERROR "Treat warnings as errors" OFF)

# What makes the build cheap without changing what it checks:
# - debug information split into .dwo files beside the objects, so the linker
#   copies only a small skeleton into each program (the debuggers find the rest);
# - lld as the linker where the compiler can use it (package lld), much faster
#   than the default one on the large test programs.
# - the test programs and benchmarks keep line tables only (-g1): their
#   backtraces and sanitizer reports still name file and line;
# - the program and its libraries keep line tables only as well (-g1), unless
#   RODERAD_FULL_DEBUG_INFO asks for everything a debugger shows (locals,
#   types); full debug information costs about a third of the libraries'
#   compile time.
# - RODERAD_DEBUG_INFO=OFF: no debug information at all (-g0), for a build
#   that is only compiled and tested once, like the landing check's (.ci/run):
#   what it checks is the same, its failures name functions rather than lines,
#   and its compile costs about a fifth less (a quarter under the sanitizers).
option(RODERAD_DEBUG_INFO "Debug information (see the options below)" ON)
option(RODERAD_SPLIT_DWARF "Split debug information into .dwo files" ON)
option(RODERAD_FULL_DEBUG_INFO "Full debug information for the program and its libraries" OFF)
if(NOT RODERAD_DEBUG_INFO)
  add_compile_options(-g0)
elseif(NOT RODERAD_FULL_DEBUG_INFO AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-g1)
endif()
option(RODERAD_TEST_LINE_TABLES "Line tables only as debug information of tests and benchmarks" ON)
option(RODERAD_LLD "Link with lld when the compiler can use it" ON)
if(RODERAD_DEBUG_INFO AND RODERAD_SPLIT_DWARF AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  add_compile_options(-gsplit-dwarf)
endif()
if(RODERAD_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" RODERAD_HAVE_LLD)
  if(RODERAD_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
# GCC collects its own memory (a garbage collector) each time it has grown by
# a given share beyond a floor: with a floor of 512 MB most compiles never
# collect and the largest batches collect a few times, for about 4 % less
# compile time (measured on batches of both builds) and about 150 MB more
# memory a compile. What is compiled is the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=524288)
endif()
# RODERAD_STEP_CPU_LOG=<file>: every compile and link appends its CPU-seconds
# and output file to <file> (scripts/build-cost reads it).
set(RODERAD_STEP_CPU_LOG "" CACHE FILEPATH "Log of each build step's CPU time (empty: none)")
if(RODERAD_STEP_CPU_LOG)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "${PROJECT_SOURCE_DIR}/cmake/step-cpu ${RODERAD_STEP_CPU_LOG}")
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${PROJECT_SOURCE_DIR}/cmake/step-cpu ${RODERAD_STEP_CPU_LOG}")
else()
  set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "")
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "")
endif()

# ov_no_subobject_linkage(<target>): GCC's warning about a header's names tied
# to a file's own (anonymous) names is off for a target compiled in batches,
# where each batched file counts as a header. Clang has no such warning.
function(ov_no_subobject_linkage target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(ov_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(RODERAD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ov_test_debug_info(<target>): the lighter debug information of a test program
# or benchmark (RODERAD_TEST_LINE_TABLES, in a build with debug information).
function(ov_test_debug_info target)
  if(RODERAD_DEBUG_INFO AND RODERAD_TEST_LINE_TABLES AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# ov_test_compile_cost(<target>): how a test program's own sources are compiled
# cheaply (the libraries they test keep the build's own optimisation):
# - RODERAD_TEST_OG: -Og instead of the build type's -O2. Test code is not what
#   ships; its compile is mostly the back end optimising gtest's expansions.
#   The warnings that need data-flow analysis (uninitialised use and the like)
#   still run at -Og;
# - RODERAD_TEST_UNITY: the test files compiled in batches of at most
#   RODERAD_TEST_UNITY_BATCH (ov_unity_batch_size), one compiler run per batch (each run parses the
#   same standard, Qt and gtest headers, which is most of a test file's cost).
#   -Wsubobject-linkage is off there: in a batch each test file counts as a
#   header, and that warning is about headers. scripts/check-alone compiles
#   the recently changed files each on its own.
# ov_unity_batch_size(<target> <most> <out-var>): the batch size that splits
# the target's batched sources into the fewest batches of at most <most>
# files, all of about the same size. Each batch parses the same standard, Qt,
# data-layer and GoogleTest headers and compiles the inline and template
# functions its files share once, which is a good part of its cost: 34 files
# in batches of at most 40 make one batch, 76 make two of 38 (not 40 and 36,
# nor, in batches of 16, four and a batch of 12). The target's sources must
# be given, and its ALONE ones marked, before this is called.
function(ov_unity_batch_size target most out)
  get_target_property(sources ${target} SOURCES)
  set(n 0)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(alone "${path}" SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT alone)
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  if(n EQUAL 0 OR most LESS 1)
    set(${out} ${most} PARENT_SCOPE)
    return()
  endif()
  math(EXPR batches "(${n} + ${most} - 1) / ${most}")
  math(EXPR size "(${n} + ${batches} - 1) / ${batches}")
  set(${out} ${size} PARENT_SCOPE)
endfunction()

option(RODERAD_TEST_OG "Compile test programs' own sources with -Og" ON)
option(RODERAD_TEST_UNITY "Compile test programs' sources in batches (unity build)" ON)
set(RODERAD_TEST_UNITY_BATCH 64 CACHE STRING "Most test files in one batch of a unity build")
function(ov_test_compile_cost target)
  if(RODERAD_SANITIZE)
    # Instrumented, gtest's expansions compile fastest unoptimised.
    target_compile_options(${target} PRIVATE -O0)
  elseif(RODERAD_TEST_OG AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  if(RODERAD_TEST_UNITY)
    ov_unity_batch_size(${target} ${RODERAD_TEST_UNITY_BATCH} size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    ov_no_subobject_linkage(${target})
  endif()
endfunction()

# - RODERAD_UNITY: the libraries' sources compiled the same way, in batches of
#   at most RODERAD_UNITY_BATCH (most of a library file's compile is parsing the same
#   standard, Qt and data-layer headers too). scripts/check-alone compiles
#   the recently changed files each on its own.
option(RODERAD_UNITY "Compile libraries' sources in batches (unity build)" ON)
set(RODERAD_UNITY_BATCH 40 CACHE STRING "Most library files in one batch of a unity build")
# A build folder configured when the batches were of 16 library files and 32
# test files takes the larger ones once (a size given by hand stays).
if(NOT RODERAD_UNITY_BATCH_SIZES_2)
  if(RODERAD_UNITY_BATCH STREQUAL "16")
    set(RODERAD_UNITY_BATCH 40 CACHE STRING "Most library files in one batch of a unity build" FORCE)
  endif()
  if(RODERAD_TEST_UNITY_BATCH STREQUAL "32")
    set(RODERAD_TEST_UNITY_BATCH 64 CACHE STRING "Most test files in one batch of a unity build" FORCE)
  endif()
  set(RODERAD_UNITY_BATCH_SIZES_2 ON CACHE INTERNAL "The batch sizes of 16 and 32 were raised")
endif()

# ov_add_library(<name> SOURCES ... [INCLUDE_AS <folder>] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#                [ALONE ...])
# A static library that exposes one include root of its own, so code that uses
# it names the library's folder ("rtl/uStrings.h", "brevanto/dm1.h") and code
# that does not link it cannot include its headers at all.
# Without INCLUDE_AS the root is the library's folder itself, whose headers sit
# in a sub-folder of that name (lib/platform/rtl/rtl/...). With INCLUDE_AS the
# headers sit beside the sources: a folder of that name is made in the build
# tree pointing at them; inside the library they are included bare.
# ALONE: sources (names in the calling folder) compiled on their own, outside
# the batches of RODERAD_UNITY.
function(ov_add_library name)
  cmake_parse_arguments(A "" "INCLUDE_AS" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;ALONE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(RODERAD_UNITY)
    foreach(f ${A_ALONE})
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
    ov_unity_batch_size(${name} ${RODERAD_UNITY_BATCH} size)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    ov_no_subobject_linkage(${name})
  endif()
  if(A_INCLUDE_AS)
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    # A link left by an earlier spelling of the same root ("roderad" for
    # "roderad/pedido") would take the new one inside the sources.
    get_filename_component(pasta_link ${root}/${A_INCLUDE_AS} DIRECTORY)
    set(pai ${pasta_link})
    while(NOT pai STREQUAL root)
      if(IS_SYMLINK ${pai})
        file(REMOVE ${pai})
      endif()
      get_filename_component(pai ${pai} DIRECTORY)
    endwhile()
    file(MAKE_DIRECTORY ${pasta_link})
    if(NOT EXISTS ${root}/${A_INCLUDE_AS})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${A_INCLUDE_AS} SYMBOLIC)
    endif()
    target_include_directories(${name} PUBLIC ${root} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  ov_project_target(${name})
  # Once the calling folder is read, every .cpp under it must be listed.
  get_property(deferred DIRECTORY PROPERTY OV_SOURCES_CHECK_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY OV_SOURCES_CHECK_DEFERRED ON)
    cmake_language(DEFER CALL ov_check_sources_listed)
  endif()
endfunction()

# ov_check_sources_listed(): each library names its sources, so a file is
# built only where a list names it; this stops the configuration naming every
# .cpp under the calling folder (but its sub-folders with a CMakeLists.txt of
# their own) that no target of the folder lists, instead of leaving it
# silently unbuilt. ov_add_library runs it once its folder is read; the build
# looks for new files again each time it starts.
function(ov_check_sources_listed)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  set(listed "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(sources)
      foreach(source IN LISTS sources)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND listed "${source}")
      endforeach()
    endif()
  endforeach()
  set(missing "")
  foreach(file IN LISTS found)
    # A sub-folder with a CMakeLists.txt of its own lists its own sources.
    get_filename_component(folder "${file}" DIRECTORY)
    set(ours TRUE)
    while(ours AND NOT folder STREQUAL CMAKE_CURRENT_SOURCE_DIR AND NOT folder STREQUAL "/")
      if(EXISTS "${folder}/CMakeLists.txt")
        set(ours FALSE)
      endif()
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    if(ours AND NOT file IN_LIST listed)
      file(RELATIVE_PATH name ${CMAKE_CURRENT_SOURCE_DIR} "${file}")
      list(APPEND missing "${name}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${missing}: in no list of sources of ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt; "
      "add each to its library's sources (or delete it)")
  endif()
endfunction()

# ov_test_cost(<test> <default> <out-var>): the test's COST, the seconds it
# took in tests/test-times.txt (measured under the sanitizers), or <default>
# for a test that file does not list. CTest starts the costliest tests first
# when it has no times of its own (a fresh build folder, as in .ci/run), so the
# longest ones do not start last and run on alone at the end.
function(ov_test_cost test default out)
  get_property(times GLOBAL PROPERTY OV_TEST_TIMES)
  if(NOT times)
    file(STRINGS ${PROJECT_SOURCE_DIR}/tests/test-times.txt lines REGEX "^[^#]")
    set(times "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ \t]+)[ \t]+([0-9]+)")
        list(APPEND times "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY OV_TEST_TIMES "${times}")
  endif()
  set(cost ${default})
  foreach(entry IN LISTS times)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL test)
      set(cost ${CMAKE_MATCH_2})
      break()
    endif()
  endforeach()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()

# ov_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [ALONE ...] [BY_SUITE])
# One GoogleTest executable run by CTest as one test (suites inside share a
# process, so a database fixture is made once per suite, not per case).
# ALONE: test files (names in the calling folder) compiled on their own, outside
# the batches of RODERAD_TEST_UNITY (their file-local helpers share names with
# another file's).
# BY_SUITE: CTest runs each suite as a test of its own (<name>/<suite>), so
# `ctest -j` runs the suites side by side (see ov_add_test_by_suite).
function(ov_add_test name)
  cmake_parse_arguments(A "BY_SUITE" "" "SOURCES;LIBS;LABELS;ALONE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  foreach(f ${A_ALONE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Each test program keeps its caches in a folder of its own (tests/support).
  if(TARGET ov_pasta_cache_teste)
    target_link_libraries(${name} PRIVATE ov_pasta_cache_teste)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  ov_project_target(${name})
  ov_test_debug_info(${name})
  ov_test_compile_cost(${name})
  if(A_BY_SUITE)
    ov_add_test_by_suite(${name} "${A_LABELS}" ${A_SOURCES})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    ov_test_cost(${name} 0 cost)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS "${A_LABELS}" COST ${cost}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# ov_add_test_by_suite(<name> <labels> <sources>...)
# A test program whose suites mostly wait (on child processes, on the
# database server) run as one CTest test per suite, `<name>/<suite>`, with
# --gtest_filter, so `ctest -j` runs them side by side. The suites are the
# first names of TEST, TEST_F, TEST_P, TYPED_TEST and TYPED_TEST_P in the
# sources, read when the build is configured; `<name>/others` runs every case
# no listed suite has (a suite added since, or spelt in a way not read here),
# so no case goes unrun. Each suite runs the program from a folder of its own
# (a hard link of the executable in <build>/<name>.suites/<suite>/), with that
# folder as its TMPDIR: what a test writes beside the executable or in the
# temporary folder under a fixed name is not seen by the suites beside it.
function(ov_add_test_by_suite name labels)
  set(suites "")
  foreach(source ${ARGN})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS "${source}" lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND suites ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(folders ${CMAKE_CURRENT_BINARY_DIR}/${name}.suites)
  set(all "")
  foreach(suite ${suites} others)
    if(suite STREQUAL "others")
      list(JOIN all ":" filter)
      set(filter "-${filter}")
    else()
      # The suite itself, its instantiations (Prefix/Suite) and its typed
      # forms (Suite/0).
      set(filter "${suite}.*:*/${suite}.*:${suite}/*.*:*/${suite}/*.*")
      list(APPEND all ${filter})
    endif()
    set(folder ${folders}/${suite})
    add_test(NAME ${name}/${suite}
      COMMAND sh -c "mkdir -p \"$1\" && { ln -f \"$2\" \"$1/$3\" 2>/dev/null || cp -f \"$2\" \"$1/$3\"; } && exec \"$1/$3\" \"--gtest_filter=$4\" --gtest_brief=1"
        sh ${folder} $<TARGET_FILE:${name}> ${name} ${filter})
    # A suite not yet in tests/test-times.txt starts among the first.
    ov_test_cost(${name}/${suite} 1000 cost)
    set_tests_properties(${name}/${suite} PROPERTIES TIMEOUT 900 LABELS "${labels}" COST ${cost}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${folder}")
  endforeach()
endfunction()

# ov_sem_widgets(<target>): stops the configuration when the target, or a
# library it takes (its links, followed down: the public ones and the
# link-only ones, private links of static libraries, that a program linking
# it links too), brings Qt Widgets or one of the screen libraries built on
# them.
function(ov_sem_widgets target)
  set(proibidos Qt6::Widgets Qt::Widgets ov_ui ov_forms ov_report)
  get_target_property(pendentes ${target} LINK_LIBRARIES)
  set(vistos "")
  while(pendentes)
    list(POP_FRONT pendentes lib)
    if(lib MATCHES "^\\$<LINK_ONLY:([^<>]+)>$")
      set(lib ${CMAKE_MATCH_1})
    endif()
    if(lib MATCHES "^\\$<" OR lib IN_LIST vistos)
      continue()
    endif()
    list(APPEND vistos ${lib})
    if(lib IN_LIST proibidos)
      message(FATAL_ERROR "${target} must not use Qt Widgets, but it reaches ${lib} (chain: ${vistos})")
    endif()
    if(TARGET ${lib})
      get_target_property(mais ${lib} INTERFACE_LINK_LIBRARIES)
      if(mais)
        list(APPEND pendentes ${mais})
      endif()
    endif()
  endwhile()
endfunction()
