#pragma once
// Message table texts for tests: an "indy" section that holds every ID the loader requires, so
// that a table built around it loads without error.

#include <cstdint>
#include <set>
#include <string>

namespace zevtest {

struct RequiredIdRange {
    uint32_t first, last;
};
constexpr RequiredIdRange kRequiredIdRanges[] = {
    {10, 16}, {20, 90}, {500, 508}, {600, 618}, {1000, 1063}, {1080, 1084}, {1200, 1202},
    {2000, 2142}, {3000, 3011}, {4000, 4001}, {5000, 5015}, {5500, 5558},
};

// "[indy]" and a line "<ID> "m<ID>"" for every required ID except those in missing, CR LF ended.
inline std::string IndySection(const std::set<uint32_t>& missing = {})
{
    std::string text = "[indy]\r\n";
    for (const RequiredIdRange& range : kRequiredIdRanges)
        for (uint32_t id = range.first; id <= range.last; ++id)
            if (!missing.count(id)) text += std::to_string(id) + " \"m" + std::to_string(id) + "\"\r\n";
    return text;
}

}  // namespace zevtest
