#pragma once
// Test support: the text of the error a call throws.

#include <exception>
#include <functional>
#include <string>

namespace vov_test {

// what() of the std::exception the call throws, or "no error".
inline std::string what_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace vov_test
