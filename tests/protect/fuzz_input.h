// Takes a fuzz input apart field by field; a field cut short by the end of
// the input is just shorter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

using Bytes = std::span<const uint8_t>;

class InputReader {
  public:
    explicit InputReader(Bytes bytes) : rest_(bytes) {}
    uint8_t byte() {
        const Bytes field = take(1);
        return field.empty() ? 0 : field[0];
    }
    Bytes take(size_t n) {
        const Bytes field = rest_.first(std::min(n, rest_.size()));
        rest_ = rest_.subspan(field.size());
        return field;
    }
    Bytes rest() const { return rest_; }

  private:
    Bytes rest_;
};

} // namespace fuzz
