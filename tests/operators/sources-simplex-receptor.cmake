# The Simplex and Receptor operators: the Receptor curve's arithmetic runs without a display; the
# panels need one (the base panel measures its labels).
list(APPEND tests_operators_sources ${CMAKE_CURRENT_LIST_DIR}/receptorMappingUI_test.cpp)
list(APPEND tests_operators_display_sources ${CMAKE_CURRENT_LIST_DIR}/simplexMappingUI_display_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/receptorMappingUI_display_test.cpp)
list(APPEND tests_operators_libraries fltk::fltk Threads::Threads)
# The chart font of the build tree's bundle, for the panels shown on screen.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/simplexMappingUI_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/receptorMappingUI_display_test.cpp PROPERTIES
    COMPILE_DEFINITIONS "NIMBREL_CHART_FONT_DIR=\"${CMAKE_BINARY_DIR}/Nimbrel.plugin/Contents/Resources/fonts\"")
