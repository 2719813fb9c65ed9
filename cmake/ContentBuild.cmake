# Generated content (voice lines, sound effects, textures) is built from committed recipes.
#
# The content-build tool runs in every build: it reads content/dialogue/voices.json, every spoken
# line in the content's data, content/audio/recipes/*.json and content/textures/recipes.json,
# and brings ${CMAKE_BINARY_DIR}/generated-content up to date. The runtime reads that folder
# through content paths starting with "generated/" (engine/data/Content.h).

set(THRESHOLD_GENERATED_CONTENT_DIR "${CMAKE_BINARY_DIR}/generated-content")
target_compile_definitions(threshold_engine_data PUBLIC
  THRESHOLD_GENERATED_CONTENT_DIR="${THRESHOLD_GENERATED_CONTENT_DIR}")

file(GLOB_RECURSE CONTENT_BUILD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/content_build/*.cpp)
list(FILTER CONTENT_BUILD_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(threshold_content_build OBJECT ${CONTENT_BUILD_SOURCES})
target_link_libraries(threshold_content_build PUBLIC threshold_engine PRIVATE ${STB_LIBRARY})
target_include_directories(threshold_content_build SYSTEM PRIVATE ${STB_INCLUDE_DIR})

add_executable(content-build ${CMAKE_SOURCE_DIR}/tools/content_build/main.cpp)
target_link_libraries(content-build PRIVATE threshold_content_build ${THRESHOLD_ENGINE_LAYERS})

# A missing synthesiser is reported by the tool itself when it runs, as one clear error that
# fails the build; configuring still works so the rest of the project can be looked at.
find_program(THRESHOLD_ESPEAK_NG espeak-ng)
if(NOT THRESHOLD_ESPEAK_NG)
  message(WARNING "espeak-ng not found: the content build will fail until it is installed (scripts/install-deps)")
  set(THRESHOLD_ESPEAK_NG "")
endif()

# Every data file can hold dialogue lines, so the whole content tree is an input; the glob is
# re-checked at build time so a new dialogue or recipe file is picked up without reconfiguring.
file(GLOB_RECURSE CONTENT_BUILD_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json)
set(CONTENT_BUILD_STAMP "${CMAKE_BINARY_DIR}/content-build.stamp")
add_custom_command(
  OUTPUT ${CONTENT_BUILD_STAMP}
  COMMAND content-build --content ${CMAKE_SOURCE_DIR}/content --out ${THRESHOLD_GENERATED_CONTENT_DIR}
          --espeak "${THRESHOLD_ESPEAK_NG}" --stamp ${CONTENT_BUILD_STAMP}
  DEPENDS content-build ${CONTENT_BUILD_INPUTS}
  COMMENT "Building generated content: voice lines, sound effects, textures"
  VERBATIM)
add_custom_target(generated_content ALL DEPENDS ${CONTENT_BUILD_STAMP})

# Perspective figures: content/figures/*.json become the pillar puzzle templates under
# content/templates/puzzles/perspective/ (instances of the parts in its parts/ folder), which are
# committed; the build brings them up to date (rewriting a file only when its text changes) and a
# test checks that the committed ones are.
add_library(threshold_figures OBJECT ${CMAKE_SOURCE_DIR}/tools/figures/FigureGenerator.cpp)
target_link_libraries(threshold_figures PUBLIC threshold_engine)
add_executable(generate-figures ${CMAKE_SOURCE_DIR}/tools/figures/main.cpp)
target_link_libraries(generate-figures PRIVATE threshold_figures ${THRESHOLD_ENGINE_LAYERS})
# The pillar's part templates count too: a figure sets only what differs from them.
file(GLOB FIGURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/figures/*.json
     ${CMAKE_SOURCE_DIR}/content/templates/puzzles/perspective/parts/*.json)
set(FIGURES_STAMP "${CMAKE_BINARY_DIR}/figures.stamp")
add_custom_command(
  OUTPUT ${FIGURES_STAMP}
  COMMAND generate-figures --content ${CMAKE_SOURCE_DIR}/content
  COMMAND ${CMAKE_COMMAND} -E touch ${FIGURES_STAMP}
  DEPENDS generate-figures ${FIGURE_SOURCES}
  COMMENT "Scattering the perspective figures"
  VERBATIM)
add_custom_target(figures ALL DEPENDS ${FIGURES_STAMP})
add_dependencies(generated_content figures)
