# The operator switch: it builds the three panels, which measure their labels, so every case runs with
# a display.
list(APPEND tests_operators_display_sources ${CMAKE_CURRENT_LIST_DIR}/NimbrelUI_display_test.cpp)
list(APPEND tests_operators_libraries fltk::fltk)
# The chart font of the build tree's bundle, which the panels' chart widgets load.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/NimbrelUI_display_test.cpp PROPERTIES
    COMPILE_DEFINITIONS "NIMBREL_CHART_FONT_DIR=\"${CMAKE_BINARY_DIR}/Nimbrel.plugin/Contents/Resources/fonts\"")
