#pragma once
// The boundary of human colour vision in the (e, f) chromaticity plane.
//
// Built once at library start-up by locus::init() from the CIE 1931 2-degree
// colour-matching functions: the spectral locus closed by the line of
// purples, as a polygon, and as a table of boundary radii per hue angle. The
// chroma coordinates of the Vav model are normalised to it (c = 1 on the
// boundary), and transformations ask it for the boundary radius at a hue:
//
//   const auto* boundary = vov::utils::locus::_locus_polar::get();
//   float R = (*boundary)(hue);   // any angle in radians
//
// Everything here is read-only after start-up and may be read from any thread.

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "vivirovar/color.h"

namespace vov::image {
class _internal_image;
}

namespace vov::utils::locus {

// The colour-matching functions x-bar, y-bar, z-bar from 360 nm to 830 nm in
// 1 nm steps; each row is {wavelength in nm, X, Y, Z}.
extern const float G_LOCUS_XYZ[471][4];
extern const std::size_t G_LOCUS_XYZ_SIZE;

// The closed boundary polygon (last vertex equal to the first); null before
// init() has run.
const std::vector<color::_ef>* g_get_locus_ef();

// Builds the polygon (first call only) and the 720-sample radius table, and
// sets the statistics. Needs the converter graph (color::color_init()).
void init();

// The boundary as radius per hue angle, sampled at n equal steps.
class _locus_polar {
public:
    // Casts n rays from the white point (the origin) through the polygon of
    // g_get_locus_ef(), which must exist. Throws _brxerror_runtime "Point is
    // outside of human gamut" when a ray hits no edge.
    explicit _locus_polar(std::size_t n);

    // Boundary radius at a hue angle in radians, interpolated linearly between
    // the two neighbouring samples. Any angle is wrapped into [0, 2 pi); a NaN
    // or infinite angle gives the radius of sample 0.
    float operator()(float angle) const {
        const std::size_t n = m_radii.size();
        if (!std::isfinite(angle)) return m_radii[0];
        // The wrap is exact in double precision whatever the magnitude.
        double wrapped = std::fmod(static_cast<double>(angle), kTwoPi);
        if (wrapped < 0) wrapped += kTwoPi;
        double x = wrapped * static_cast<double>(m_samples_per_radian);
        if (!(x >= 0)) x = 0;
        if (static_cast<double>(n) - x < 0.001) return m_radii[0];
        std::size_t i = static_cast<std::size_t>(x);
        if (i >= n) i = n - 1;
        const std::size_t next = i + 1 == n ? 0 : i + 1;
        const float xf = static_cast<float>(x);
        return (static_cast<float>(i + 1) - xf) * m_radii[i] +
               (xf - static_cast<float>(i)) * m_radii[next];
    }

    const std::vector<float>& radii() const { return m_radii; }
    float samples_per_radian() const { return m_samples_per_radian; }

    // The instance built by init() (null before); not owned by the caller.
    static const _locus_polar* get();
    // Smallest, largest and average radius of that instance.
    static float min();
    static float max();
    static float average();

private:
    // 2 pi in single precision, 6.28318548.
    static constexpr double kTwoPi = static_cast<double>(2.f * 3.14159274f);

    std::vector<float> m_radii;
    float m_samples_per_radian;
};

// The process-wide boundary and its statistics, set by init().
struct _locus_polar_impl {
    static _locus_polar* m_ptr;
    static float m_minrad;
    static float m_maxrad;
    static float m_avrad;
};

// Gamut pictures: size x size pictures of the chroma/hue disc and of the
// (e, f) plane, with the colours inside the boundary at log brightness
// b_inside and everything outside at b_outside with e = f = 0. Column j and
// row i stand for x = j / (size - 1) * 2 - 1 (-1 at the left, 1 at the
// right) and y = 1 + i / (size - 1) * -2 (1 at the top, -1 at the bottom); a
// picture of one pixel is its centre, x = y = 0.
//
//   std::unique_ptr<_internal_image> disc(draw_gamut_ch(256, B0, 0.18f, 0.018f));
//
// Both return a new image (the caller's) with reference brightness B0, drawn
// row-parallel; they need the converter graph and the locus.
image::_internal_image* draw_gamut_ch(int size, float B0, float b_inside, float b_outside);
image::_internal_image* draw_gamut_ef(int size, float B0, float b_inside, float b_outside);

float picture_x(int column, int size);
float picture_y(int row, int size);

// Fills one row of the chroma/hue picture into row-major planes b, e, f of
// size x size floats: inside the unit disc the pixel is the colour of chroma
// sqrt(x^2 + y^2) and hue atan2(y, x), so the unit circle lands on the
// boundary. Needs the converter graph and the locus. Copies may fill
// different rows at the same time.
class _ch_image_filler {
public:
    _ch_image_filler(int size, float b_inside, float b_outside, float* b, float* e, float* f);
    void operator()(int row) const;

private:
    int m_size;
    float m_b_inside, m_b_outside;
    float *m_b, *m_e, *m_f;
    std::shared_ptr<const color::_colorconverter> m_ch_to_ef;
};

// Fills one row of the (e, f) picture: a pixel is inside, with e = x and
// f = y, when its radius is below the smallest boundary radius, or at most
// the largest and at most the boundary radius at its angle. Needs the locus.
class _ef_image_filler {
public:
    _ef_image_filler(int size, float b_inside, float b_outside, float* b, float* e, float* f);
    void operator()(int row) const;

private:
    int m_size;
    float m_b_inside, m_b_outside;
    float *m_b, *m_e, *m_f;
    const _locus_polar* m_boundary;
};

}  // namespace vov::utils::locus
