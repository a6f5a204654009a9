# The canvases: layout, scroll and zoom arithmetic without a display; mouse and key handling in shown
# windows.
list(APPEND tests_toolkit_widgets_sources
    ${CMAKE_CURRENT_LIST_DIR}/OrvCanvasScroll_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCanvasNavigator_test.cpp)
list(APPEND tests_toolkit_widgets_display_sources ${CMAKE_CURRENT_LIST_DIR}/OrvCanvas_display_test.cpp)
