target_sources(tests_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/processes_test.cpp)
