# The document image and its reader, driven through our host in-process.
if(TARGET nimbrel_host)
    add_executable(tests_image_document
        ${CMAKE_CURRENT_LIST_DIR}/OrvPSImage_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OrvPSImageReader_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OrvPSImageWindow_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/documentTestSupport.cpp)
    target_include_directories(tests_image_document PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(tests_image_document PRIVATE nimbrel_image nimbrel_host nimbrel_platform fltk::fltk
                          Intl::Intl OpenMP::OpenMP_CXX GTest::gtest_main nimbrel_build_flags)
    gtest_discover_tests(tests_image_document DISCOVERY_TIMEOUT 60)
endif()
