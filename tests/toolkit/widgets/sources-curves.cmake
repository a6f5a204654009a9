# The curve editor's model without a display; mouse editing, the histogram display and the
# post-processing plot's screenshots with one.
list(APPEND tests_toolkit_widgets_sources ${CMAKE_CURRENT_LIST_DIR}/OrvCurves_test.cpp)
list(APPEND tests_toolkit_widgets_display_sources
    ${CMAKE_CURRENT_LIST_DIR}/OrvCurves_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Orv_Histogram_Display_display_test.cpp)
# The chart font of the build tree's bundle, for the axis labels in the screenshots.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Orv_Histogram_Display_display_test.cpp PROPERTIES
    COMPILE_DEFINITIONS "NIMBREL_CHART_FONT_DIR=\"${CMAKE_BINARY_DIR}/Nimbrel.plugin/Contents/Resources/fonts\"")
