# Shared images: the reference-counted cache of RGBE images and its handle orv::Image.
target_sources(nimbrel_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvSharedImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Image.cpp)
target_link_libraries(nimbrel_image PRIVATE Intl::Intl)
