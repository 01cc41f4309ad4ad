// common/name_list.h -- names packed one after another in one text: a folder
// of 60,000 pictures is then two allocations, not 60,000.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text.h"

// Name i ends at Ends[i] and begins where name i - 1 ends (at 0 for the
// first).
struct NameList {
    Text Bytes;
    std::vector<uint32_t> Ends;
};

inline size_t NameCount(const NameList& names) {
    return names.Ends.size();
}

inline TextView NameAt(const NameList& names, size_t i) {
    const size_t begin = i == 0 ? 0 : names.Ends[i - 1];
    return TextView(names.Bytes).substr(begin, names.Ends[i] - begin);
}

inline void AddName(NameList& names, TextView name) {
    names.Bytes.append(name);
    names.Ends.push_back(static_cast<uint32_t>(names.Bytes.size()));
}
