# The picture widgets' canvases: the content-size base, the scrolling preview canvas and the navigator.
target_sources(nimbrel_toolkit_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvCanvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCanvasScroll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCanvasNavigator.cpp)
target_link_libraries(nimbrel_toolkit_widgets PUBLIC nimbrel_toolkit_fltk PkgConfig::SIGCXX PRIVATE fltk::fltk)
