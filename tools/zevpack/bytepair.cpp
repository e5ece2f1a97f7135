#include "bytepair.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace zevpack {

namespace {

const int kSymbols = 256;  // 0..127 plain bytes, 128..254 codes

struct Candidate {
    int first = -1, second = -1, count = 0;
};

// The most frequent pair that may still become a code, counting overlapping runs of one symbol
// ("aaa" holds one "aa" that can be replaced) the way the replacement will meet them.
Candidate MostFrequentPair(const std::vector<uint8_t>& seq, const int* leftDepth)
{
    std::vector<int> counts(kSymbols * kSymbols, 0);
    bool previousCounted = false;
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
        int a = seq[i], b = seq[i + 1];
        if (a == b && previousCounted && i > 0 && seq[i - 1] == a) {
            previousCounted = false;  // overlaps the pair just counted
            continue;
        }
        ++counts[a * kSymbols + b];
        previousCounted = true;
    }
    Candidate best;
    for (int a = 0; a < kSymbols; ++a) {
        for (int b = 0; b < kSymbols; ++b) {
            int n = counts[a * kSymbols + b];
            if (n <= best.count) continue;
            int depth = std::max(1 + leftDepth[a], leftDepth[b]);
            if (depth > kMaxLeftDepth) continue;
            best.first = a;
            best.second = b;
            best.count = n;
        }
    }
    return best;
}

void Replace(std::vector<uint8_t>* seq, int first, int second, int code)
{
    std::vector<uint8_t>& s = *seq;
    size_t out = 0;
    for (size_t i = 0; i < s.size();) {
        if (i + 1 < s.size() && s[i] == first && s[i + 1] == second) {
            s[out++] = static_cast<uint8_t>(code);
            i += 2;
        } else {
            s[out++] = s[i++];
        }
    }
    s.resize(out);
}

}  // namespace

bool Pack(const std::string& text, std::string* packed, std::string* error)
{
    unsigned line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 128) {
            char reason[128];
            snprintf(reason, sizeof reason,
                     "byte 0x%02X at offset %zu (line %u) is not 7-bit text; write it as \\^c",
                     c, i, line);
            *error = reason;
            return false;
        }
        if (c == '\n') ++line;
    }

    std::vector<uint8_t> seq(text.begin(), text.end());
    int leftDepth[kSymbols] = {};
    std::string pairs;
    int n = 0;
    // A pair costs two bytes in the table, so it must replace at least three to gain.
    for (; n < kMaxPairs; ++n) {
        Candidate best = MostFrequentPair(seq, leftDepth);
        if (best.count < 3) break;
        int code = 128 + n;
        leftDepth[code] = std::max(1 + leftDepth[best.first], leftDepth[best.second]);
        pairs.push_back(static_cast<char>(best.first));
        pairs.push_back(static_cast<char>(best.second));
        Replace(&seq, best.first, best.second, code);
    }

    packed->clear();
    packed->push_back(static_cast<char>(128 + n));
    *packed += pairs;
    packed->append(seq.begin(), seq.end());
    return true;
}

}  // namespace zevpack
