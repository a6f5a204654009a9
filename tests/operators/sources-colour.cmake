# The colour stage's arithmetic and image walk run without a display; finaliseImage() needs a panel,
# whose chart widgets load the chart font of the build tree's bundle.
list(APPEND tests_operators_sources ${CMAKE_CURRENT_LIST_DIR}/colourStage_test.cpp)
list(APPEND tests_operators_libraries Threads::Threads)
list(APPEND tests_operators_display_sources ${CMAKE_CURRENT_LIST_DIR}/colourStage_display_test.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/colourStage_display_test.cpp PROPERTIES
    COMPILE_DEFINITIONS "NIMBREL_CHART_FONT_DIR=\"${CMAKE_BINARY_DIR}/Nimbrel.plugin/Contents/Resources/fonts\"")
