// How far a received text (or code list) is from the one sent: the least number of
// characters inserted, deleted or changed (Levenshtein). The text error rate of the
// benchmark and of the tests is this over the length sent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sim {

template <typename Sequence>
std::size_t editDistance(const Sequence& a, const Sequence& b) {
    std::vector<std::size_t> row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            next[j] = std::min(
                {row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(row, next);
    }
    return row[b.size()];
}

}  // namespace sim
