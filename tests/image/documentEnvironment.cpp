// The document tests run without a display, in private folders.

#include <gtest/gtest.h>

#include "tests/image/documentTestSupport.h"

namespace {

const ::testing::Environment* const kPrivateFolders =
    ::testing::AddGlobalTestEnvironment(new documenttest::PrivateFolders("document", false));

} // namespace
