#pragma once
// The range of values a numeric option accepts, with the English text a
// value outside it is refused with. A _param declaration (config_node.h)
// carries one; a header that both the editor's and the plug-in's builds
// read declares one on its own, and each build checks it with accepts():
//
//   inline constexpr _param_range<float> kRange = within(0.01f, 10.0f, "out of range");
//   if (!kRange.accepts(value)) ... refuse with kRange.refusal ...

#include <optional>

namespace vov::configuration {

// The values a numeric parameter accepts: from minimum (itself excluded when
// minimum_excluded) to maximum, each bound optional; refusal is the English
// text a value outside is refused with (null: every value is accepted). Built
// with at_least, above or within below.
template <class T>
struct _param_range {
    std::optional<T> minimum;
    std::optional<T> maximum;
    bool minimum_excluded = false;
    const char* refusal = nullptr;

    constexpr bool accepts(T value) const {
        if (minimum && (minimum_excluded ? !(value > *minimum) : !(value >= *minimum)))
            return false;
        return !maximum || value <= *maximum;
    }
};

// value >= minimum.
template <class T>
constexpr _param_range<T> at_least(T minimum, const char* refusal) {
    return {minimum, std::nullopt, false, refusal};
}
// value > minimum.
template <class T>
constexpr _param_range<T> above(T minimum, const char* refusal) {
    return {minimum, std::nullopt, true, refusal};
}
// minimum <= value <= maximum.
template <class T>
constexpr _param_range<T> within(T minimum, T maximum, const char* refusal) {
    return {minimum, maximum, false, refusal};
}

}  // namespace vov::configuration
