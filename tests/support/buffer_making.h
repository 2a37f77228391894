#pragma once
// The ways an automatic buffer of floats is made, for the tables of cases
// that try each: elements left as they are, set by the maker, or zeroed.

#include <cstdint>

#include "zuzivu/utils/autobuf.h"

namespace vov_test {

enum class _made { PLAIN, OVERWRITTEN, ZEROED };

inline vov::utils::_autobuf<float> made_buffer(std::int64_t floats, _made made) {
    switch (made) {
        case _made::OVERWRITTEN:
            return vov::utils::_autobuf<float>(floats, vov::utils::_overwritten{});
        case _made::ZEROED:
            return vov::utils::_autobuf<float>(floats, vov::utils::_zeroed{});
        case _made::PLAIN:
            break;
    }
    return vov::utils::_autobuf<float>(floats);
}

}  // namespace vov_test
