# The common operator panel: post-processing block, data histogram, tone curve and saturation.
target_sources(nimbrel_operators PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OrvMappingBase.cpp)
target_link_libraries(nimbrel_operators PUBLIC nimbrel_toolkit_widgets nimbrel_image compat_root vigra::headers
                      PRIVATE fltk::fltk Intl::Intl)
