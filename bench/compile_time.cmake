# How heavy a source file is to compile: its preprocessed size and a syntax-only compile, with
# the flags its build uses. The header a component includes to register its fields must stay
# light, so this is measured on typical component files.
#
#   cmake -DBUILD=build/asan -P bench/compile_time.cmake                 (the typical components)
#   cmake -DBUILD=build/asan -DFILES="game/ui/MainMenu.cpp" -DROUNDS=5 -P bench/compile_time.cmake
#
# Each file is compiled ROUNDS times (3 unless given); the fastest round is reported, since a
# busy machine only ever makes a round slower.

cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT BUILD)
  set(BUILD build/asan)
endif()
get_filename_component(build "${BUILD}" ABSOLUTE BASE_DIR "${root}")
if(NOT FILES)
  set(FILES game/world/CameraRigManager.cpp game/ui/MainMenu.cpp game/player/PlayerCameraCollider.cpp)
endif()
if(NOT ROUNDS)
  set(ROUNDS 3)
endif()

file(READ "${build}/compile_commands.json" db)
string(JSON count LENGTH "${db}")
math(EXPR last "${count} - 1")

function(seconds_now out)
  string(TIMESTAMP s "%s")
  string(TIMESTAMP us "%f")
  set(${out} "${s}${us}" PARENT_SCOPE) # microseconds since the epoch
endfunction()

foreach(source IN LISTS FILES)
  get_filename_component(wanted "${source}" ABSOLUTE BASE_DIR "${root}")
  set(command "")
  foreach(i RANGE ${last})
    string(JSON file GET "${db}" ${i} file)
    if(file STREQUAL wanted)
      string(JSON command GET "${db}" ${i} command)
      string(JSON directory GET "${db}" ${i} directory)
      break()
    endif()
  endforeach()
  if(command STREQUAL "")
    message(FATAL_ERROR "${source}: not in ${build}/compile_commands.json")
  endif()
  # The build's own flags, without its output and dependency-file options.
  separate_arguments(args UNIX_COMMAND "${command}")
  set(flags "")
  set(skip FALSE)
  foreach(a IN LISTS args)
    if(skip)
      set(skip FALSE)
    elseif(a MATCHES "^-(o|MF|MT|MQ)$")
      set(skip TRUE)
    elseif(NOT a MATCHES "^-(c|MD|MMD)$")
      list(APPEND flags "${a}")
    endif()
  endforeach()

  execute_process(COMMAND ${flags} -E WORKING_DIRECTORY "${directory}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${source}: the preprocessor failed")
  endif()
  string(REGEX MATCHALL "\n" newlines "${text}")
  list(LENGTH newlines lines)

  set(best "")
  foreach(round RANGE 1 ${ROUNDS})
    seconds_now(start)
    execute_process(COMMAND ${flags} -fsyntax-only WORKING_DIRECTORY "${directory}" RESULT_VARIABLE rc)
    seconds_now(end)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${source}: the compile failed")
    endif()
    math(EXPR took "${end} - ${start}")
    if(best STREQUAL "" OR took LESS best)
      set(best ${took})
    endif()
  endforeach()
  math(EXPR ms "${best} / 1000")
  message("${source}: ${lines} preprocessed lines, syntax-only ${ms} ms (fastest of ${ROUNDS})")
endforeach()
