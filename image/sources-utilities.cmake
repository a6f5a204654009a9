# The program's exception, the JSON parameter-tree helpers and the platform utilities.
target_sources(nimbrel_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvException.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_spirit_helpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platformUtilities.cpp)
target_link_libraries(nimbrel_image PUBLIC compat_json_spirit PRIVATE nimbrel_platform fltk::fltk Intl::Intl)
