# The picture views: value-to-byte conversion and RGBE decoding without a display; drawing with one.
list(APPEND tests_toolkit_widgets_sources ${CMAKE_CURRENT_LIST_DIR}/OrvImageViews_test.cpp)
list(APPEND tests_toolkit_widgets_display_sources ${CMAKE_CURRENT_LIST_DIR}/OrvImageViews_display_test.cpp)
