# The Compressor operator: its arithmetic runs without a display; the panel's wiring of the tables and
# the panel itself need one (the base panel measures its labels).
list(APPEND tests_operators_sources ${CMAKE_CURRENT_LIST_DIR}/compressorMapping_test.cpp)
list(APPEND tests_operators_libraries Threads::Threads)
list(APPEND tests_operators_display_sources ${CMAKE_CURRENT_LIST_DIR}/compressorMappingUI_display_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/compressorPanel_display_test.cpp)
# The chart font of the build tree's bundle, which the base panel's chart widgets load.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/compressorMappingUI_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compressorPanel_display_test.cpp PROPERTIES
    COMPILE_DEFINITIONS "NIMBREL_CHART_FONT_DIR=\"${CMAKE_BINARY_DIR}/Nimbrel.plugin/Contents/Resources/fonts\"")
