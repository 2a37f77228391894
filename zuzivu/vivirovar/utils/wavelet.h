#pragma once
// One lifting step of a wavelet on a line of samples, built on cubic
// midpoint prediction, and the pieces it shares with its inverse.
//
//   std::vector<float> line;   // work line, shared by every step of a call
//   vov::utils::wavelet_pack<float, float*, vov::utils::interpolant_cubic<float>> pack(line);
//   pack(row, n);   // row[0 .. ceil(n/2)) smooth, row[ceil(n/2) .. n) details
//
// A line of n samples x[0 .. n-1] sits at positions 10 .. n + 9 of the work
// line; 10 positions either side are margins, filled before each pass by
// mirroring about the end samples (x[-k] = x[k], x[n-1+k] = x[n-1-k]). A
// pass reads at most three samples beyond either end, which are exact
// mirror images for lines of 4 samples and more.

#include <cstddef>
#include <vector>

namespace vov::utils {

// Images must be longer than this in both directions.
inline constexpr int G_WAVELET_MIN_ARRAY_LENGTH = 10;

// Width of each margin of the work line.
inline constexpr int G_WAVELET_MARGIN = 10;

// The prediction of the sample at position i from its neighbours one and
// three positions away: weights -1/16, 9/16, 9/16, -1/16.
template <class T>
struct interpolant_cubic {
    T operator()(const std::vector<T>& v, std::size_t i) const {
        return ((v[i + 1] + v[i - 1]) * T(9) - (v[i - 3] + v[i + 3])) * T(0.0625);
    }
};

// Grows the work line to hold a line of n samples with its margins.
template <class T>
void wavelet_reserve(std::vector<T>& line, int n) {
    const std::size_t need = std::size_t(n) + 2 * G_WAVELET_MARGIN;
    if (line.size() < need) line.resize(need, T(0));
}

// Fills both margins of a line of n samples (n >= 1) by mirroring.
template <class T>
void wavelet_mirror(std::vector<T>& line, int n) {
    T* x = line.data() + G_WAVELET_MARGIN;
    for (int k = 1; k <= G_WAVELET_MARGIN; ++k) x[-k] = x[k];
    for (int k = 1; k <= G_WAVELET_MARGIN; ++k) x[n - 1 + k] = x[n - 1 - k];
}

// The forward step on one line: predict the odd samples from the even ones
// (they become details), update the even ones from the details (they become
// the smooth values), then store the smooth values first.
template <class T, class It, class P>
class wavelet_pack {
public:
    explicit wavelet_pack(std::vector<T>& line) : m_line(line) {}

    void operator()(It first, int n) const {
        wavelet_reserve(m_line, n);
        const std::size_t o = G_WAVELET_MARGIN;
        It it = first;
        for (int j = 0; j < n; ++j, ++it) m_line[o + std::size_t(j)] = *it;
        wavelet_mirror(m_line, n);
        for (int j = 1; j < n; j += 2)
            m_line[o + std::size_t(j)] = m_line[o + std::size_t(j)] - m_p(m_line, o + std::size_t(j));
        wavelet_mirror(m_line, n);
        for (int j = 0; j < n; j += 2)
            m_line[o + std::size_t(j)] =
                (m_p(m_line, o + std::size_t(j)) * T(0.5)) + m_line[o + std::size_t(j)];
        it = first;
        for (int j = 0; j < n; j += 2, ++it) *it = m_line[o + std::size_t(j)];
        for (int j = 1; j < n; j += 2, ++it) *it = m_line[o + std::size_t(j)];
    }

private:
    std::vector<T>& m_line;
    P m_p;
};

}  // namespace vov::utils
