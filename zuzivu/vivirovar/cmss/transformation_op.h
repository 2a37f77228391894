#pragma once
// Pipeline elements of the colour engine and the interfaces they share.
//
// A colour conversion is a chain of small elements (a matrix, channel curves,
// a look-up table, a Lab conversion, ...), each of which transforms every
// pixel record of a _cmss_line in place. Elements are made by the
// vov::cmss::create_... factories and owned by the caller; a chain takes them
// over and deletes them through the virtual destructor.
//
// Channel conventions of a pixel record:
//   grey                 channel 0
//   XYZ, DEF, RGB        channels 0, 1, 2
//   n device colorants   channels 0 .. n-1
//   CIE Lab              the Lab line encoding: channel 0 = L* / 100.390625,
//                        channels 1, 2 = (a* + 128) * 256 / 65535 and
//                        (b* + 128) * 256 / 65535 (ICC v2 16-bit Lab / 65535);
//                        neutral a* = b* = 0 is G_LAB_NEUTRAL.
// An element changes only the leading channels it uses; the others keep
// their values.
//
// Folding: an optimiser may merge a Scale3 or Matrix3 into a neighbour that
// implements one of the mix-ins below, and then deletes the absorbed element.
//   account_before_scale3(s)   E ran before a scale s: E alone now yields
//                              E's output with channel i multiplied by s_i.
//   account_after_scale3(s)    E ran after a scale s: E alone now behaves as
//                              if its inputs 0..2 were multiplied by s first.
//   account_before_matrix3(m)  E ran before a matrix m (nine values, row by
//                              row): E's output triple becomes m times it.
//
// run() is const and keeps its scratch storage local, so one element may run
// on several threads at once, each with its own line. invert(), multby() and
// the account operations are for building and optimising, never concurrent
// with a run.

#include <cstdint>
#include <string>
#include <vector>

#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/cmss_line.h"

namespace vov::cmss {

// a* = b* = 0 in the Lab line encoding: 32768 / 65535.
inline constexpr float G_LAB_NEUTRAL = 32768.0f / 65535.0f;

// One colour, a white or a colorant column.
struct _xyz {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// A matrix as floats row by row; in the colour engine always 3 x 3 (nine
// values m00 m01 m02 m10 ... m22).
struct _genmatrix : std::vector<float> {
    using std::vector<float>::vector;
};

class _transformation_op_itf {
public:
    virtual ~_transformation_op_itf() = default;
    // Transforms every pixel of the line in place.
    virtual void run(_cmss_line& line) const = 0;
    // True when running would leave every line unchanged (each element has
    // its own tolerance); an optimiser drops such elements.
    virtual bool is_identity() const = 0;
    virtual std::string name() const = 0;
};

// Elements in the order they run. Owns nothing.
using _transop_vect = std::vector<_transformation_op_itf*>;

class _transformation_invertible_op_itf : public _transformation_op_itf {
public:
    // Replaces the element by its inverse.
    virtual void invert() = 0;
};

class _elem_scale3_itf : public _transformation_op_itf {
public:
    // Factor of channel i (0, 1 or 2).
    virtual float operator[](std::uint64_t i) const = 0;
};

class _elem_shift3_itf : public _transformation_op_itf {
public:
    // Offset of channel i (0, 1 or 2).
    virtual float operator[](std::uint64_t i) const = 0;
};

class _elem_matrix3_itf : public _transformation_invertible_op_itf {
public:
    // This matrix becomes this * other: a colour first goes through other.
    virtual void multby(const _elem_matrix3_itf& other) = 0;
    // The matrix times one colour, with the arithmetic of run().
    virtual _xyz mult(const _xyz& v) const = 0;
    // The nine entries row by row.
    virtual operator _genmatrix() const = 0;
    virtual bool is_diag() const = 0;
    // (m00, m11, m22).
    virtual std::vector<float> get_diag() const = 0;
};

class _transformation_before_scale3_op_itf {
public:
    virtual ~_transformation_before_scale3_op_itf() = default;
    virtual void account_before_scale3(float s0, float s1, float s2) = 0;
};

class _transformation_after_scale3_op_itf {
public:
    virtual ~_transformation_after_scale3_op_itf() = default;
    virtual void account_after_scale3(float s0, float s1, float s2) = 0;
};

class _transformation_before_matrix3_op_itf {
public:
    virtual ~_transformation_before_matrix3_op_itf() = default;
    virtual void account_before_matrix3(const _genmatrix& m) = 0;
};

}  // namespace vov::cmss
