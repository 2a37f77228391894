#pragma once
// Test support: owners of lcms2 handles, for tests that judge the library
// against lcms2. Where a library header is included too, include this one
// after it: lcms2 defines the intents' names as macros.
//
//   const vov_test::LcmsProfile theirs(bytes);
//   const vov_test::LcmsProfile xyz(cmsCreateXYZProfile());
//   const vov_test::LcmsTransform t(theirs.handle, TYPE_RGB_8, xyz.handle, TYPE_XYZ_DBL,
//                                   INTENT_PERCEPTUAL);

#include <lcms2.h>

#include <string>

namespace vov_test {

// Owns a profile handle (null when lcms2 could not make the profile).
struct LcmsProfile {
    explicit LcmsProfile(cmsHPROFILE profile) : handle(profile) {}
    // Reads a profile from its bytes.
    explicit LcmsProfile(const std::string& bytes)
        : handle(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()))) {}
    ~LcmsProfile() {
        if (handle) cmsCloseProfile(handle);
    }
    LcmsProfile(const LcmsProfile&) = delete;
    LcmsProfile& operator=(const LcmsProfile&) = delete;

    cmsHPROFILE handle;
};

// Owns a transform between two profiles (null when lcms2 refused it).
struct LcmsTransform {
    LcmsTransform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                  cmsUInt32Number out_format, cmsUInt32Number intent,
                  cmsUInt32Number flags = cmsFLAGS_NOCACHE)
        : handle(cmsCreateTransform(in, in_format, out, out_format, intent, flags)) {}
    ~LcmsTransform() {
        if (handle) cmsDeleteTransform(handle);
    }
    LcmsTransform(const LcmsTransform&) = delete;
    LcmsTransform& operator=(const LcmsTransform&) = delete;

    cmsHTRANSFORM handle;
};

}  // namespace vov_test
