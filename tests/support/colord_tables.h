#pragma once
// Test support: the spectral tables Debian ships with colord-data, read
// from their CGATS text (one data set per line between BEGIN_DATA and
// END_DATA), as independent references for the library's own tables.
//
//   const auto cmf = vov_test::read_colord_sets(vov_test::kColordObserver);   // 3 x 95

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace vov_test {

// The CIE 1931 2-degree functions x-bar, y-bar, z-bar, 360 to 830 nm at 5 nm.
inline const char* const kColordObserver = "/usr/share/colord/cmf/CIE1931-2deg-XYZ.cmf";
// The daylight basis S0, S1, S2, 300 to 830 nm at 5 nm.
inline const char* const kColordDaylight = "/usr/share/colord/ref/CIE-1986-daylight-SPD.cmf";
// CIE illuminant A, 300 to 830 nm at 1 nm.
inline const char* const kColordIlluminantA = "/usr/share/colord/illuminant/CIE-A.sp";

// The data sets of a CGATS file; empty when it cannot be read.
inline std::vector<std::vector<double>> read_colord_sets(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0) break;
    }
    std::vector<std::vector<double>> sets;
    while (std::getline(in, line) && line.rfind("END_DATA", 0) != 0) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::vector<double> values;
        for (double v; fields >> v;) values.push_back(v);
        sets.push_back(values);
    }
    return sets;
}

}  // namespace vov_test
