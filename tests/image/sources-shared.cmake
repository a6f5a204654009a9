# Shared images: the reference-counted cache and its handle.
target_sources(tests_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvSharedImage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Image_test.cpp)
target_link_libraries(tests_image PRIVATE Intl::Intl)
