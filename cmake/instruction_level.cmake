# The x86-64 instruction-set level of the build, from TALVIK_MARCH:
#   host       the best level that both this processor and the compiler
#              support, found at configure time (the default), up to
#              x86-64-v3: x86-64-v4 (AVX-512) measured no faster than v3
#              for this engine, so it is taken only when asked for
#   portable   (or empty) x86-64 with POPCNT: runs on any x86-64 machine of the last
#              fifteen years
#   x86-64-v2, x86-64-v3, x86-64-v4 (or any other -march value)
#              that level, for a machine known to have it
# Cross builds and targets other than x86-64 take "host" as "portable", since
# the processor that configures is not the one that runs the engine; an
# explicit level on a target other than x86-64 is an error.
# Sets TALVIK_LEVEL to the level chosen and adds its compile options.
set(TALVIK_MARCH host CACHE STRING "x86-64 level: host, portable, or a -march value such as x86-64-v3")

set(talvik_x86_64 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(talvik_x86_64 ON)
endif()

set(TALVIK_LEVEL portable)
if(TALVIK_MARCH STREQUAL "host")
  if(talvik_x86_64 AND NOT CMAKE_CROSSCOMPILING)
    # The processor's own report (CPUID, and XGETBV for the states the
    # operating system saves), not the name of the machine.
    try_run(talvik_level_ran talvik_level_built ${CMAKE_BINARY_DIR}/host_level
      ${CMAKE_CURRENT_LIST_DIR}/host_level.cpp
      RUN_OUTPUT_VARIABLE talvik_host_level)
    if(talvik_level_built AND talvik_level_ran EQUAL 0 AND talvik_host_level MATCHES "^x86-64-v[234]$")
      # The highest level at or below the processor's that the compiler knows.
      include(CheckCXXCompilerFlag)
      foreach(level x86-64-v3 x86-64-v2)
        if(talvik_host_level STRGREATER_EQUAL level)
          string(REPLACE "-" "_" level_var ${level})
          check_cxx_compiler_flag(-march=${level} TALVIK_COMPILER_HAS_${level_var})
          if(TALVIK_COMPILER_HAS_${level_var})
            set(TALVIK_LEVEL ${level})
            break()
          endif()
        endif()
      endforeach()
    endif()
  endif()
elseif(NOT TALVIK_MARCH STREQUAL "portable" AND NOT TALVIK_MARCH STREQUAL "")
  if(NOT talvik_x86_64)
    message(FATAL_ERROR "TALVIK_MARCH=${TALVIK_MARCH} is for x86-64 targets, not ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(TALVIK_LEVEL ${TALVIK_MARCH})
endif()

if(talvik_x86_64)
  # Population counts are in every evaluation; use the instruction.
  add_compile_options(-mpopcnt)
  if(NOT TALVIK_LEVEL STREQUAL "portable")
    add_compile_options(-march=${TALVIK_LEVEL})
  endif()
  if(TALVIK_MARCH STREQUAL "host" AND NOT TALVIK_LEVEL STREQUAL "portable")
    message(STATUS "Instruction level: ${TALVIK_LEVEL}, for this processor (${talvik_host_level}; the binary may "
                   "not start on an older one: TALVIK_MARCH=portable for any x86-64)")
  else()
    message(STATUS "Instruction level: ${TALVIK_LEVEL} (TALVIK_MARCH=${TALVIK_MARCH})")
  endif()
endif()
