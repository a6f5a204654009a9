# The curve editor and the histogram display (chart widgets over ROOT pads).
target_sources(nimbrel_toolkit_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvCurves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Orv_Histogram_Display.cpp)
target_link_libraries(nimbrel_toolkit_widgets PUBLIC nimbrel_toolkit_charts compat_json_spirit
                      PRIVATE nimbrel_image fltk::fltk)
