#pragma once
// Helpers of the chain-builder tests: owning built element lists, naming
// them and running single colours through them.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/cmss/cmss_line.h"
#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss::testing {

using _owned_chain = std::vector<std::unique_ptr<_transformation_op_itf>>;

inline _owned_chain own(const _transop_vect& ops) {
    _owned_chain chain;
    for (auto* op : ops) chain.emplace_back(op);
    return chain;
}

// "Name Name Scale3(f0,f1,f2) ...": element names in order, with the factors
// of Scale3 and the offsets of Shift3 to six decimals.
inline std::string describe(const _owned_chain& chain) {
    std::string s;
    for (const auto& op : chain) {
        if (!s.empty()) s += ' ';
        s += op->name();
        const auto* scale = dynamic_cast<const _elem_scale3_itf*>(op.get());
        const auto* shift = dynamic_cast<const _elem_shift3_itf*>(op.get());
        if (scale || shift) {
            char buf[96];
            auto at = [&](int i) { return scale ? (*scale)[i] : (*shift)[i]; };
            std::snprintf(buf, sizeof buf, "(%.6f,%.6f,%.6f)", at(0), at(1), at(2));
            s += buf;
        }
    }
    return s;
}

// Runs the chain over pixels of up to 16 channels; returns the leading n
// channels of each.
inline std::vector<std::vector<float>> run_chain(const _owned_chain& chain,
                                                 const std::vector<std::vector<float>>& pixels,
                                                 std::size_t n = 3) {
    _cmss_line line(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (std::size_t k = 0; k < pixels[i].size(); ++k) line.pixel(i)[k] = pixels[i][k];
    for (const auto& op : chain) op->run(line);
    std::vector<std::vector<float>> out;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        out.emplace_back(line.pixel(i), line.pixel(i) + n);
    return out;
}

inline std::vector<float> run_one(const _owned_chain& chain, const std::vector<float>& pixel,
                                  std::size_t n = 3) {
    return run_chain(chain, {pixel}, n).front();
}

}  // namespace vov::cmss::testing
