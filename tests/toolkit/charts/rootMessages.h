#pragma once

#include <string>
#include <vector>

namespace testutil {

/// Captures ROOT's Error and Warning messages while it lives, formatted as ROOT prints them
/// ("Error in <location>: text"), and restores the previous handler afterwards.
class RootMessages {
public:
    RootMessages();
    ~RootMessages();
    RootMessages(const RootMessages&) = delete;
    RootMessages& operator=(const RootMessages&) = delete;

    /// The messages captured so far, oldest first.
    const std::vector<std::string>& lines() const;
    void clear();
};

/// Points ROOT's font path at the chart font shipped in the build tree's bundle.
void useBundleFonts();

} // namespace testutil
