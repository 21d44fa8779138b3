# The Windows forms of the core's platform files: the FreeType font, the libpng pictures and
# the POSIX atomic file give way to their *_win32.cpp and *_zlib.cpp forms.
list(FILTER NIMBREL_CORE_SOURCES EXCLUDE REGEX "/src/platform/gfx/(font|png_io)\\.cpp$")
list(FILTER NIMBREL_CORE_SOURCES EXCLUDE REGEX "/src/files/atomic_file\\.cpp$")
# The glyph table made from the Linux build's font by tools/make_glyph_table (see the Makefile's
# win32 target); the Windows font draws from it.
set(NIMBREL_GLYPH_TABLE "" CACHE FILEPATH "The generated glyph table source (make win32 writes it)")
if(NOT NIMBREL_GLYPH_TABLE OR NOT EXISTS "${NIMBREL_GLYPH_TABLE}")
  message(FATAL_ERROR "NIMBREL_GLYPH_TABLE must name the generated glyph table; run `make win32`")
endif()
list(APPEND NIMBREL_CORE_SOURCES ${NIMBREL_GLYPH_TABLE})
