# The Simplex and Receptor operators with their panels.
target_sources(nimbrel_operators PRIVATE ${CMAKE_CURRENT_LIST_DIR}/simplexMappingUI.cpp
               ${CMAKE_CURRENT_LIST_DIR}/receptorMappingUI.cpp)
target_link_libraries(nimbrel_operators PUBLIC nimbrel_toolkit_widgets nimbrel_image compat_root vigra::headers
                      PRIVATE fltk::fltk Intl::Intl)
