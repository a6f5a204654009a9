# The RGBE image of the navigator: pixels, orientation-aware ranges and per-channel histograms.
target_sources(nimbrel_image PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OrvBasicImage.cpp)
target_link_libraries(nimbrel_image PUBLIC compat_root Boost::headers vigra::headers PkgConfig::SIGCXX)
