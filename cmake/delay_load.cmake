# Delay-loaded system DLLs: a DLL listed here is loaded on the first call of one
# of its functions instead of at start. The program starts without the network,
# dialog and crypto libraries (under Wine they bring in several MB of shared
# libraries: printing, TLS, Kerberos) until a window or a request needs them.
#
# For each DLL a delay import library is made from the toolchain's import
# library: its import symbols become a module definition, and dlltool writes a
# library whose thunks call __delayLoadHelper2 (in the MinGW runtime).
# ZUNPA_DELAY_LOADED holds the libraries; link them where the DLLs were named.
set(ZUNPA_DELAY_LOADED_DLLS comctl32 comdlg32 netapi32 wininet urlmon bcrypt)

set(ZUNPA_TARGET_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
find_program(ZUNPA_DLLTOOL NAMES ${ZUNPA_TARGET_TRIPLE}-dlltool REQUIRED)
find_program(ZUNPA_NM NAMES ${ZUNPA_TARGET_TRIPLE}-nm REQUIRED)

function(zunpa_make_delay_library dll out)
  find_library(import_lib_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
  set(import_lib ${import_lib_${dll}})
  set(dir ${CMAKE_BINARY_DIR}/delayload)
  set(def ${dir}/${dll}.def)
  set(lib ${dir}/lib${dll}_delay.a)
  if(NOT EXISTS ${lib} OR ${import_lib} IS_NEWER_THAN ${lib})
    execute_process(COMMAND ${ZUNPA_NM} ${import_lib} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # "... I __imp_Name" (64-bit) or "... I __imp__Name@8" (32-bit, stdcall)
    string(REGEX MATCHALL "I __imp__?[A-Za-z0-9_@]+" imports "${symbols}")
    set(text "LIBRARY ${dll}.dll\nEXPORTS\n")
    foreach(entry IN LISTS imports)
      string(REGEX REPLACE "^I __imp_" "" name "${entry}")
      if(ZUNPA_TARGET_TRIPLE MATCHES "^i686")
        string(REGEX REPLACE "^_" "" name "${name}")
      endif()
      string(APPEND text "  ${name}\n")
    endforeach()
    file(WRITE ${def} "${text}")
    set(kill_at)
    if(ZUNPA_TARGET_TRIPLE MATCHES "^i686")
      set(kill_at --kill-at)
    endif()
    execute_process(COMMAND ${ZUNPA_DLLTOOL} --input-def ${def} --dllname ${dll}.dll ${kill_at}
                            --output-delaylib ${lib} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

set(ZUNPA_DELAY_LOADED)
foreach(dll IN LISTS ZUNPA_DELAY_LOADED_DLLS)
  zunpa_make_delay_library(${dll} lib)
  list(APPEND ZUNPA_DELAY_LOADED ${lib})
endforeach()
