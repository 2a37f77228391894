#pragma once
// Small pipeline elements: grey <-> XYZ or Lab, per-channel scale and offset,
// relative XYZ <-> the Lab line encoding, Lab and XYZ clamps, highlight
// rendering for RGB and the complement of subtractive device spaces.
//
// Each factory returns a new element owned by the caller:
//
//   element                  name()                per pixel
//   create_gray2xyz(W)       "Gray2XYZ"            (g, ...) -> (g*Wx, g*Wy, g*Wz)
//   create_gray2lab()        "Gray2Lab"            (L, ...) -> (L, neutral, neutral)
//   create_xyz2gray(W)       "XYZ2Gray"            ch0 = Y / Wy
//   create_lab2gray()        "Lab2Gray"            nothing (L is the grey); identity
//   create_scale3(s | v)     "Scale3"              ch i *= s_i, i < 3; absorbs a scale after it
//   create_shift3(v)         "Shift3"              ch i += o_i, i < 3
//   create_clampxyz(W)       "ClampXYZ"            nothing; identity
//   create_clamplab()        "ClampLab"            L clamped to the encoding, [0, 1]
//                                                  (L* 0 to 100.390625); black
//                                                  (L < 0.5/65535) becomes
//                                                  (0, neutral, neutral)
//   create_relxyz2lab()      "RelXYZ2Lab"          XYZ / white -> Lab line encoding
//   create_lab2relxyz()      "Lab2RelXYZ"          Lab line encoding -> XYZ / white
//   create_render_rgb()      "Render_RGB"          RGB above 1 pulled back to the white
//   create_subtractive(n)    "CMY(K) Subtraction"  ch j = 1 - ch j, j < n
//
// "neutral" is G_LAB_NEUTRAL, a* = b* = 0 in the Lab line encoding. Nothing
// here raises an error while running; non-finite values pass through the
// arithmetic.

#include <cstdint>
#include <vector>

#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

_transformation_op_itf* create_gray2xyz(const _xyz& white);
_transformation_op_itf* create_gray2lab();
_transformation_op_itf* create_xyz2gray(const _xyz& white);
_transformation_op_itf* create_lab2gray();

_elem_scale3_itf* create_scale3(float s);
// Factors v[0], v[1], v[2]; further values are ignored, fewer than three are
// a logic error.
_elem_scale3_itf* create_scale3(const std::vector<float>& v);
// Offsets v[0], v[1], v[2]; further values are ignored, fewer than three are
// a logic error.
_elem_shift3_itf* create_shift3(const std::vector<float>& v);

_transformation_op_itf* create_clampxyz(const _xyz& white);
_transformation_op_itf* create_clamplab();
_transformation_op_itf* create_relxyz2lab();
_transformation_op_itf* create_lab2relxyz();
_transformation_op_itf* create_render_rgb();
// The complement of channels 0 .. n-1; n above 16 is a logic error.
_transformation_op_itf* create_subtractive(std::uint64_t n);

namespace render_rgb {

inline constexpr const char* OP_NAME = "Render_RGB";

// Brings RGB above the device white back into range: with m the largest of
// R, G, B and m > 1, each channel v becomes (v - m) / (sqrt(m) * m) + 1, so
// the largest becomes 1 and the others move towards it; pixels with m <= 1
// are unchanged.
class _elem_render_rgb : public _transformation_op_itf {
public:
    void run(_cmss_line& line) const override;
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }
};

}  // namespace render_rgb

}  // namespace vov::cmss
