# The picture views: the display-byte mix-in, the preview and the navigator.
target_sources(nimbrel_toolkit_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvImageBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvPSImageScroll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvPSImageNavigator.cpp)
target_link_libraries(nimbrel_toolkit_widgets PUBLIC nimbrel_image compat_lcms vigra::headers PRIVATE fltk::fltk)
