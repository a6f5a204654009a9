# Colour profiles: the profile list, the input tone curves of a transform, built-in profiles.
target_sources(nimbrel_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProfilesPaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/iccProfiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inputGamma.cpp)
target_link_libraries(nimbrel_image PUBLIC compat_lcms vigra::headers PRIVATE nimbrel_platform fltk::fltk)
