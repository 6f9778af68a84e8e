# Windows (MinGW-w64) build settings.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
add_link_options(-static -static-libgcc -static-libstdc++)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/delay_load.cmake)

# Platform files of the core: the win/ parts of the core folders (code page 936,
# log file, system messages, transports, skin loading) and our thin layer win/.
function(zunpa_platform_core target)
  zunpa_collect_sources(files WIN common service taglib xml skin)
  file(GLOB layer CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/win/*.cpp)
  target_sources(${target} PRIVATE ${files} ${layer})
  target_link_libraries(${target} PUBLIC shell32 shlwapi advapi32 user32 gdi32 gdiplus ole32 oleaut32 uuid ${ZUNPA_DELAY_LOADED})
endfunction()

# A Windows GUI program of ours.
function(zunpa_gui_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -municode)
endfunction()
