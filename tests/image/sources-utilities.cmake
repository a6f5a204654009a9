target_sources(tests_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/json_spirit_helpers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platformUtilities_test.cpp)
target_link_libraries(tests_image PRIVATE nimbrel_platform fltk::fltk Intl::Intl)
