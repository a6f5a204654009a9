# Value controls: the input slider, the collapse button and the curve controls (all measure or show
# widgets, so they run with a display).
list(APPEND tests_toolkit_widgets_display_sources
    ${CMAKE_CURRENT_LIST_DIR}/Orv_Input_Slider_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCollapseButton_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCurveControls_test.cpp)
