#include "separator_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ROZORAV_SCAN_AVX2 1
#endif

namespace rozorav::protect {

namespace {

using Pattern = SeparatorScanner::Pattern;

// Picks the two filter offsets: bytes that occur least often in the needle
// itself. On random input any pair is as good as another; on input made of
// pieces of the needle (the hard case) the rarest needle bytes reject most
// candidates before the full comparison.
void chooseFilter(Pattern &p) {
    const size_t m = p.bytes.size();
    if (m < 2)
        return;
    std::array<uint32_t, 256> count{};
    for (uint8_t b : p.bytes)
        ++count[b];
    auto rarer = [&](size_t a, size_t b) { return count[p.bytes[a]] < count[p.bytes[b]]; };
    size_t first = 0;
    for (size_t i = 1; i < m; ++i)
        if (rarer(i, first))
            first = i;
    size_t second = first == 0 ? 1 : 0;
    for (size_t i = 0; i < m; ++i) {
        if (i == first)
            continue;
        // A second byte equal to the first filters little; take another when there is one.
        const bool sameI = p.bytes[i] == p.bytes[first];
        const bool sameS = p.bytes[second] == p.bytes[first];
        if (sameI != sameS ? !sameI : rarer(i, second))
            second = i;
    }
    p.rare1 = std::min(first, second);
    p.rare2 = std::max(first, second);
}

void buildBorder(Pattern &p) {
    const size_t m = p.bytes.size();
    p.border.assign(m, 0);
    uint32_t k = 0;
    for (size_t i = 1; i < m; ++i) {
        while (k > 0 && p.bytes[i] != p.bytes[k])
            k = p.border[k - 1];
        if (p.bytes[i] == p.bytes[k])
            ++k;
        p.border[i] = k;
    }
}

// Records start offsets (plus base) until the limit is reached.
struct Sink {
    std::vector<uint64_t> &out;
    uint64_t limit;
    uint64_t base;
    // Returns false once the limit is reached.
    bool add(size_t pos) {
        out.push_back(base + pos);
        return out.size() < limit;
    }
};

// Linear-time search from 'from' to the end of the buffer.
void scanKmp(const Pattern &p, const uint8_t *hay, size_t n, size_t from, Sink &sink) {
    const uint8_t *needle = p.bytes.data();
    const size_t m = p.bytes.size();
    size_t k = 0;
    for (size_t i = from; i < n; ++i) {
        while (k > 0 && hay[i] != needle[k])
            k = p.border[k - 1];
        if (hay[i] == needle[k])
            ++k;
        if (k == m) {
            if (!sink.add(i + 1 - m))
                return;
            k = p.border[m - 1];
        }
    }
}

// Runs the full comparison on candidates that passed the filter. If those
// comparisons cost more than a few bytes per byte of progress, the rest of the
// buffer goes to scanKmp instead, so no input can make the search quadratic.
class Verifier {
  public:
    Verifier(const Pattern &p, const uint8_t *hay, size_t n, Sink &sink)
        : p_(p), hay_(hay), n_(n), sink_(sink) {}

    // Checks the start 'pos'. Returns false when scanning must stop: the limit
    // was reached, or the rest of the buffer was handed to scanKmp.
    bool check(size_t pos) {
        const size_t m = p_.bytes.size();
        if (std::memcmp(hay_ + pos, p_.bytes.data(), m) == 0 && !sink_.add(pos))
            return false;
        cost_ += m;
        if (cost_ > kCostPerByte * pos + kCostSlack) {
            scanKmp(p_, hay_, n_, pos + 1, sink_);
            return false;
        }
        return true;
    }

    // Checks the starts 'base + b' for every bit b set in mask, lowest first.
    bool checkMask(size_t base, uint64_t mask) {
        for (; mask != 0; mask &= mask - 1)
            if (!check(base + static_cast<size_t>(__builtin_ctzll(mask))))
                return false;
        return true;
    }

    // Tests every start from 'from' to 'last' (inclusive) one at a time,
    // jumping with memchr to the next place where the first filter byte fits.
    void scanRest(size_t from, size_t last) {
        const uint8_t b1 = p_.bytes[p_.rare1];
        const uint8_t b2 = p_.bytes[p_.rare2];
        const uint8_t *h1 = hay_ + p_.rare1;
        for (size_t i = from; i <= last; ++i) {
            const void *hit = std::memchr(h1 + i, b1, last + 1 - i);
            if (hit == nullptr)
                return;
            i = static_cast<size_t>(static_cast<const uint8_t *>(hit) - h1);
            if (hay_[i + p_.rare2] == b2 && !check(i))
                return;
        }
    }

  private:
    static constexpr size_t kCostPerByte = 4;
    static constexpr size_t kCostSlack = 1 << 16;

    const Pattern &p_;
    const uint8_t *hay_;
    size_t n_;
    Sink &sink_;
    size_t cost_ = 0;
};

#ifdef ROZORAV_SCAN_AVX2
// Lanes j where a[j] == v1 and b[j] == v2.
__attribute__((target("avx2"))) inline __m256i pairHits(const uint8_t *a, const uint8_t *b,
                                                        __m256i v1, __m256i v2) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b));
    return _mm256_and_si256(_mm256_cmpeq_epi8(x, v1), _mm256_cmpeq_epi8(y, v2));
}

// Tests 64 candidate starts per round: a start survives when both filter bytes
// match at their offsets, and only survivors get the full comparison.
__attribute__((target("avx2"))) void scanAvx2(const Pattern &p, const uint8_t *hay, size_t n,
                                              Sink &sink) {
    const size_t last = n - p.bytes.size(); // last possible start
    const __m256i v1 = _mm256_set1_epi8(static_cast<char>(p.bytes[p.rare1]));
    const __m256i v2 = _mm256_set1_epi8(static_cast<char>(p.bytes[p.rare2]));
    const uint8_t *h1 = hay + p.rare1;
    const uint8_t *h2 = hay + p.rare2;
    Verifier verifier(p, hay, n, sink);
    size_t i = 0;
    for (; i + 64 <= last + 1; i += 64) {
        const __m256i lo = pairHits(h1 + i, h2 + i, v1, v2);
        const __m256i hi = pairHits(h1 + i + 32, h2 + i + 32, v1, v2);
        const __m256i any = _mm256_or_si256(lo, hi);
        if (_mm256_testz_si256(any, any))
            continue;
        const uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
                              static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi)))
                                  << 32;
        if (!verifier.checkMask(i, mask))
            return;
    }
    verifier.scanRest(i, last);
}

bool haveAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void scanOneByte(uint8_t b, const uint8_t *hay, size_t n, Sink &sink) {
    for (size_t i = 0; i < n; ++i) {
        const void *hit = std::memchr(hay + i, b, n - i);
        if (hit == nullptr)
            return;
        i = static_cast<size_t>(static_cast<const uint8_t *>(hit) - hay);
        if (!sink.add(i))
            return;
    }
}

} // namespace

SeparatorScanner::SeparatorScanner(std::span<const uint8_t> needle, uint64_t maxCount,
                                   Method method)
    : maxCount_(maxCount), method_(method) {
    pattern_.bytes.assign(needle.begin(), needle.end());
    chooseFilter(pattern_);
    buildBorder(pattern_);
}

void SeparatorScanner::scan(const uint8_t *data, size_t size, uint64_t offset) {
    const size_t m = pattern_.bytes.size();
    if (m == 0 || size < m || full())
        return;
    Sink sink{found_, maxCount_, offset};
    if (m == 1) {
        scanOneByte(pattern_.bytes[0], data, size, sink);
        return;
    }
#ifdef ROZORAV_SCAN_AVX2
    if (method_ == Method::fastest && haveAvx2()) {
        scanAvx2(pattern_, data, size, sink);
        return;
    }
#endif
    Verifier(pattern_, data, size, sink).scanRest(0, size - m);
}

void SeparatorScanner::feed(std::span<const uint8_t> chunk) {
    const size_t m = pattern_.bytes.size();
    const uint64_t start = fed_;
    fed_ += chunk.size();
    if (m == 0 || full())
        return;
    // Occurrences that begin in the carried bytes and end in this chunk. The
    // joint holds fewer than 2m-1 bytes, so every start in it lies in the carry.
    if (!carry_.empty()) {
        const size_t take = std::min(chunk.size(), m - 1);
        joint_.assign(carry_.begin(), carry_.end());
        joint_.insert(joint_.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(take));
        scan(joint_.data(), joint_.size(), start - carry_.size());
    }
    scan(chunk.data(), chunk.size(), start);
    // Keep the last m-1 bytes of everything fed so far.
    const size_t keep = m - 1;
    if (chunk.size() >= keep) {
        carry_.assign(chunk.end() - static_cast<ptrdiff_t>(keep), chunk.end());
    } else {
        carry_.insert(carry_.end(), chunk.begin(), chunk.end());
        if (carry_.size() > keep)
            carry_.erase(carry_.begin(), carry_.end() - static_cast<ptrdiff_t>(keep));
    }
}

std::vector<uint64_t> findOccurrences(std::span<const uint8_t> haystack,
                                      std::span<const uint8_t> needle, uint64_t maxCount) {
    SeparatorScanner scanner(needle, maxCount);
    scanner.feed(haystack);
    return scanner.occurrences();
}

} // namespace rozorav::protect
