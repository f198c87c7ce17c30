#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace sky {

// Thrown when an operation reaches for a reference that is not there: an empty handle, or a
// table position out of range. The Runtime catches it at every callback boundary, logs one
// line and goes on, so a missing reference stops the operation, never the game.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Checked table access: a position outside the table stops the operation.
template <class Vec>
auto& At(Vec& table, long long index, const char* what = "table") {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        throw MissingReference(std::string(what) + "[" + std::to_string(index) + "] (size " +
                               std::to_string(table.size()) + ")");
    return table[static_cast<std::size_t>(index)];
}

}  // namespace sky
