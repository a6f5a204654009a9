# The common operator panel: post-processing block, data histogram, tone curve and saturation; the frame
# and the controls' look that every operator panel shares; how the operators cut the view's window out
# of a pyramid.
target_sources(nimbrel_operators PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OrvMappingBase.cpp
               ${CMAKE_CURRENT_LIST_DIR}/panelShell.cpp ${CMAKE_CURRENT_LIST_DIR}/previewWindow.cpp)
target_link_libraries(nimbrel_operators PUBLIC nimbrel_toolkit_widgets nimbrel_image compat_root vigra::headers
                      PRIVATE fltk::fltk Intl::Intl)
