# The progress window: its timer list without a display, the window itself under one.
list(APPEND tests_toolkit_widgets_sources ${CMAKE_CURRENT_LIST_DIR}/ProgressWindowTimers_test.cpp)
list(APPEND tests_toolkit_widgets_display_sources ${CMAKE_CURRENT_LIST_DIR}/ProgressWindow_test.cpp)
