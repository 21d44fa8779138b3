# The Windows build's own part, included by CMakeLists.txt under the mingw-w64 toolchain once
# the three libraries are defined: the system libraries the core uses, the Win32 display and
# the smoke program. Tests, benchmarks, the command-line tool and SDL are Linux's.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
# SHGetFolderPathW for the settings folder.
target_link_libraries(nimbrel_core PUBLIC nimbrel_stand_in_host nimbrel_sim ZLIB::ZLIB shell32)
target_compile_definitions(nimbrel_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# ---- the Win32 display: the editor's windows through GDI ----
file(GLOB NIMBREL_WIN32_DISPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/display/win32_*.cpp)
add_library(nimbrel_display_win32 STATIC ${NIMBREL_WIN32_DISPLAY_SOURCES})
target_link_libraries(nimbrel_display_win32 PUBLIC nimbrel_core user32 gdi32)

# ---- the smoke program: the editor's window through the Win32 display, for a run under wine ----
add_executable(win32_smoke ${CMAKE_SOURCE_DIR}/tools/win32_smoke.cpp)
target_link_libraries(win32_smoke PRIVATE nimbrel_display_win32)

# ---- the checks of the Windows forms, run under wine by tests/win32/run_under_wine.sh ----
add_executable(win32_checks ${CMAKE_SOURCE_DIR}/tests/win32/win32_checks.cpp)
target_link_libraries(win32_checks PRIVATE nimbrel_display_win32)

# ---- the plug-in module and the stand-in host, when their sources are there ----
# nimbrel.p: the module DLL, which exports what its sources mark for export; nimbrel-host.exe:
# `nimbrel edit` alone, loading the module beside it.
file(GLOB NIMBREL_MODULE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/module/*.cpp)
if(NIMBREL_MODULE_SOURCES)
  add_library(nimbrel_module MODULE ${NIMBREL_MODULE_SOURCES})
  set_target_properties(nimbrel_module PROPERTIES OUTPUT_NAME nimbrel PREFIX "" SUFFIX ".p")
  target_link_libraries(nimbrel_module PRIVATE nimbrel_display_win32)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/apps/nimbrel_host/main.cpp)
  add_executable(nimbrel_host ${CMAKE_SOURCE_DIR}/apps/nimbrel_host/main.cpp
    ${CMAKE_SOURCE_DIR}/apps/nimbrel/edit.cpp ${CMAKE_SOURCE_DIR}/apps/nimbrel/session.cpp)
  set_target_properties(nimbrel_host PROPERTIES OUTPUT_NAME nimbrel-host)
  target_link_libraries(nimbrel_host PRIVATE nimbrel_core)
endif()
