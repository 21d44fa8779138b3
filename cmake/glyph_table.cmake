# The glyph table's generator (the Windows build's fonts without FreeType), built natively with
# FreeType, and the table it writes for test_platform, which draws through it and through
# FreeType and compares the pictures.
add_executable(make_glyph_table ${CMAKE_SOURCE_DIR}/tools/make_glyph_table.cpp)
target_include_directories(make_glyph_table PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(make_glyph_table PRIVATE PkgConfig::FREETYPE)

set(NIMBREL_NATIVE_GLYPH_TABLE ${CMAKE_BINARY_DIR}/generated/glyph_table.cpp)
add_custom_command(OUTPUT ${NIMBREL_NATIVE_GLYPH_TABLE}
  COMMAND make_glyph_table ${NIMBREL_NATIVE_GLYPH_TABLE}
  DEPENDS make_glyph_table
  COMMENT "Writing the glyph table")
if(TARGET test_platform)
  target_sources(test_platform PRIVATE ${NIMBREL_NATIVE_GLYPH_TABLE})
endif()
