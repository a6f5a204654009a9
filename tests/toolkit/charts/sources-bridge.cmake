# The drawing extensions of the widget layer (used by the back end) and the chart bridge: text engine, back-end attributes and the load-time objects (no display), drawing
# and pad widgets (with a display).
list(APPEND tests_toolkit_charts_sources
    ${CMAKE_CURRENT_LIST_DIR}/drawingHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fl_draw_ext_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rootMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Fl_TApplication_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TFreeType_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TGFltk_test.cpp)
list(APPEND tests_toolkit_charts_display_sources
    ${CMAKE_CURRENT_LIST_DIR}/drawingHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rootMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fl_draw_ext_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Fl_TPad_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TGFltk_display_test.cpp)
