#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app_testing {

// The demo's packed archive (build/orvane-alpha.zip) with some entries removed or replaced: what
// start-up meets when a file is missing from the executable or broken in it.
class EditedArchive {
public:
    // `edits` maps an entry to its new content, or to none to remove it.
    explicit EditedArchive(const std::map<std::string, std::optional<std::string>>& edits = {});

    const std::vector<std::byte>& Bytes() const { return m_bytes; }

private:
    std::vector<std::byte> m_bytes;
};

} // namespace app_testing
