# Source collection. Each subsystem folder holds its portable code at the top and
# its platform code in win/ (Windows only) or posix/ (Linux only) sub-folders.
# New files are picked up on the next build (CONFIGURE_DEPENDS).

# zunpa_collect_sources(<out-var> PORTABLE|WIN|POSIX <folder>...)
function(zunpa_collect_sources out kind)
  set(result)
  foreach(dir IN LISTS ARGN)
    if(kind STREQUAL "PORTABLE")
      file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    elseif(kind STREQUAL "WIN")
      file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/win/*.cpp)
    else()
      file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/posix/*.cpp)
    endif()
    list(APPEND result ${files})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
