#pragma once

#include <cstdint>
#include <string_view>

namespace tovarn {

// Where a fatal failure was raised: a file text, a line and a column, counted from 1.
struct SourcePosition {
    std::string_view file;
    std::uint32_t line;
    std::uint32_t column;
};

}  // namespace tovarn
