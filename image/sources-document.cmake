# The document image: document pyramid, document options, the reader of the host's pixels, and the
# encoded-to-linear tables it reads through. The host globals (gFilterRecord, sPSChannelPortsSuite,
# SetInRect) come from the plug-in's host-interface library.
target_sources(nimbrel_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OrvPSImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gamma.cpp)
target_link_libraries(nimbrel_image PUBLIC PkgConfig::SIGCXX vigra::headers compat_json_spirit nimbrel_host_interface
                      PRIVATE nimbrel_platform OpenMP::OpenMP_CXX)
