# The vocabulary of every folder's CMakeLists.txt. Each function does nothing in a build that it is not meant for.

# Adds every folder below this one that has a CMakeLists.txt.
function(hvml_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# Portable sources: compiled into the library, and natively for tests, fuzzers and benchmarks.
function(hvml_kernels)
  target_sources(hvml_code PRIVATE ${ARGN})
endfunction()

# Sources that need Win32, handles or the dispatcher: compiled into the library only.
function(hvml_bindings)
  if(WIN32)
    target_sources(hvml_code PRIVATE ${ARGN})
  endif()
endfunction()

# Kernels whose inner loops touch every pixel. Their functions and loops start on 64-byte lines, so that a loop of up
# to a line lies within one, and where a longer one falls among the lines follows from its own function's code alone.
# At the compiler's usual alignment of 16 bytes, code added elsewhere in the file or the link moves loops against the
# lines, and a loop of four instructions that comes to straddle two takes nearly twice as long.
function(hvml_pixel_loops)
  hvml_kernels(${ARGN})
  set_source_files_properties(${ARGN} TARGET_DIRECTORY hvml_code PROPERTIES COMPILE_OPTIONS
                              "-falign-functions=64;-falign-loops=64")
endfunction()

function(hvml_program name)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                                             ${PROJECT_SOURCE_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY hvml_programs ${name})
endfunction()

function(hvml_list_programs)
  get_property(programs GLOBAL PROPERTY hvml_programs)
  list(JOIN programs "\n" lines)
  file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${lines}\n")
endfunction()

# hvml_kernel_tests(NAME SOURCE...): a native test program, run as the test kernel_NAME.
function(hvml_kernel_tests name)
  if(NOT WIN32)
    hvml_program(test_kernel_${name} ${ARGN})
    target_link_libraries(test_kernel_${name} PRIVATE hvml_test_main hvml_code)
    add_test(NAME kernel_${name} COMMAND test_kernel_${name})
    set_tests_properties(kernel_${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# hvml_library_tests(NAME SOURCE... [INTERNAL] [SCREENS DEPTH...]): a Windows test program, run on a desktop of its
# own as the test library_NAME.
#   INTERNAL  links the library's code into the program instead of importing it, to reach a seam that is not exported.
#   SCREENS   runs it once more on a screen of each of these depths, besides the usual 24 bits.
function(hvml_library_tests name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(arg "INTERNAL" "" "SCREENS" ${ARGN})
  set(program test_library_${name})
  hvml_program(${program} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${program} PRIVATE hvml_test_main winmm)
  if(arg_INTERNAL)
    hvml_make_module(${program})
  else()
    target_link_libraries(${program} PRIVATE hvml)
  endif()

  set(run ${PROJECT_SOURCE_DIR}/tools/run32 $<TARGET_FILE:${program}>)
  add_test(NAME library_${name} COMMAND ${run})
  set_tests_properties(library_${name} PROPERTIES TIMEOUT 300)
  foreach(depth IN LISTS arg_SCREENS)
    add_test(NAME library_${name}_${depth}bit COMMAND ${run})
    set_tests_properties(library_${name}_${depth}bit PROPERTIES TIMEOUT 300 ENVIRONMENT RUN32_SCREEN=1024x768x${depth})
  endforeach()
endfunction()

# hvml_kernel_benchmarks(NAME SOURCE...): native, on Google Benchmark, with pixman at hand as a yardstick. The
# sources define `ReportGoals`, which the harness calls after the benchmarks; the harness also counts allocations.
function(hvml_kernel_benchmarks name)
  if(NOT WIN32)
    set(harness ${PROJECT_SOURCE_DIR}/bench/harness)
    hvml_program(bench_kernel_${name} ${ARGN} ${harness}/kernel_main.cpp ${harness}/allocations.cpp)
    target_include_directories(bench_kernel_${name} SYSTEM PRIVATE /usr/include/pixman-1)
    target_link_libraries(bench_kernel_${name} PRIVATE hvml_code benchmark pixman-1)
  endif()
endfunction()

# hvml_library_benchmarks(NAME SOURCE...): a Windows program that times whole calls against the shipping library.
function(hvml_library_benchmarks name)
  if(WIN32)
    hvml_program(bench_library_${name} ${ARGN})
    target_link_libraries(bench_library_${name} PRIVATE hvml winmm)
  endif()
endfunction()

# hvml_fuzzer(NAME SOURCE...): a libFuzzer target over kernels, which starts from the inputs in fuzz/corpus/NAME. The
# native test build makes it the test kernel_fuzz_NAME instead, which replays those inputs.
function(hvml_fuzzer name)
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(HVML_PROGRAMS STREQUAL "fuzz")
    hvml_program(fuzz_${name} ${ARGN})
    target_link_libraries(fuzz_${name} PRIVATE hvml_code)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(NOT WIN32)
    hvml_program(test_kernel_fuzz_${name} ${ARGN} ${PROJECT_SOURCE_DIR}/fuzz/replay.cpp)
    target_include_directories(test_kernel_fuzz_${name} SYSTEM PRIVATE ${HVML_FUZZER_HEADERS})
    target_link_libraries(test_kernel_fuzz_${name} PRIVATE hvml_code)
    add_test(NAME kernel_fuzz_${name} COMMAND test_kernel_fuzz_${name} ${corpus})
    set_tests_properties(kernel_fuzz_${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Makes a library or program a whole HVML module: all of the code, the exports and the resource file.
function(hvml_make_module target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:hvml_code>)
  hvml_attach_resources(${target} hvml)
  target_link_libraries(${target} PRIVATE winmm)
endfunction()
