# The colour stage: tone-mapped log2 luminance back to linear colour, as float RGB or RGBE.
target_sources(nimbrel_operators PRIVATE ${CMAKE_CURRENT_LIST_DIR}/colourStage.cpp)
