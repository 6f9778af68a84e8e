# Native Linux build: the portable core, its tests and the developer tools.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
option(ZUNPA_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(ZUNPA_SANITIZE OR ZUNPA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZUNPA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)  # coverage of the core for libFuzzer
endif()

function(zunpa_platform_core target)
  zunpa_collect_sources(files POSIX common service taglib xml skin)
  target_sources(${target} PRIVATE ${files})
  find_package(CURL REQUIRED)
  target_link_libraries(${target} PUBLIC CURL::libcurl)
endfunction()
