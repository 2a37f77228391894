// Every ICC profile Debian ships (icc-profiles-free, colord-data,
// libgs-common) is read and compared with what lcms2 reads from the same
// file: tag types, colour-table dimensions and values, curve counts and
// tables, white points and adaptation matrices.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/debian_profiles.h"
#include "support/files.h"
#include "support/lcms.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
namespace fs = std::filesystem;

using icc_fixture::kPlugin;
using vov_test::debian_profiles;
using vov_test::read_file;

// Unpacks a four-byte lcms signature into text, most significant byte first, so a tag or type
// reads as it is written in the file.
std::string sig_text(cmsUInt32Number sig) {
    return {char(sig >> 24), char(sig >> 16), char(sig >> 8), char(sig)};
}

// Inverse of sig_text. Each char is cast to uint8_t before shifting, so a byte of 0x80 or more
// does not sign-extend into the higher bytes, and the top byte is widened to 32 bits before the
// shift by 24. s must hold at least four characters.
cmsTagSignature tag_of(const std::string& s) {
    return static_cast<cmsTagSignature>((cmsUInt32Number(std::uint8_t(s[0])) << 24) |
                                        (std::uint8_t(s[1]) << 16) | (std::uint8_t(s[2]) << 8) |
                                        std::uint8_t(s[3]));
}

using vov_test::LcmsProfile;

// Evaluates the seven-parameter curve form: (a*x + b)^g + e from d upward, and c*x + f below d.
// With g=1, a=1, c=1 and the rest 0, both branches give x.
float eval(const _1dcurve& c, float x) {
    return x >= c.d ? std::pow(c.a * x + c.b, c.g) + c.e : c.c * x + c.f;
}

// Tables are compared in 16-bit units: our samples are held in 0..1, so each is scaled by 65535
// against lcms's estimated table. Parametric curves are sampled at six points, including 0.02, so
// that both the linear segment below an sRGB-like d and the power segment are exercised.
void compare_curve(const _1dcurve& ours, const cmsToneCurve* theirs) {
    ASSERT_NE(theirs, nullptr);
    if (ours.kind == _1dcurve::TABLE) {
        ASSERT_EQ(cmsGetToneCurveEstimatedTableEntries(theirs), ours.table.size());
        const cmsUInt16Number* table = cmsGetToneCurveEstimatedTable(theirs);
        for (std::size_t k = 0; k < ours.table.size(); ++k)
            ASSERT_NEAR(ours.table[k] * 65535.0, table[k], 0.01) << "sample " << k;
    } else {
        ASSERT_EQ(ours.kind, _1dcurve::PARAMETRIC);
        for (float x : {0.0f, 0.02f, 0.1f, 0.5f, 0.9f, 1.0f})
            EXPECT_NEAR(eval(ours, x), cmsEvalToneCurveFloat(theirs, x), 2e-4) << "at " << x;
    }
}

// The curve sets of an lcms pipeline, in running order, and its table.
struct pipeline_shape {
    // One entry per curve-set stage, each holding that stage's curves in channel order.
    std::vector<std::vector<const cmsToneCurve*>> curve_sets;
    // The table stage, or null when the pipeline has none; if several are present, the last one
    // wins.
    const cmsStage* clut = nullptr;
};

// Walks the stages from first to last and reads curve and table data through lcms's plug-in
// structures. Matrix and other stages are skipped, so only curve sets and the table take part in
// the comparison.
pipeline_shape shape_of(const cmsPipeline* pipeline) {
    pipeline_shape shape;
    for (cmsStage* st = cmsPipelineGetPtrToFirstStage(pipeline); st; st = cmsStageNext(st)) {
        if (cmsStageType(st) == cmsSigCurveSetElemType) {
            const auto* data = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(st));
            shape.curve_sets.emplace_back(data->TheCurves, data->TheCurves + data->nCurves);
        } else if (cmsStageType(st) == cmsSigCLutElemType) {
            shape.clut = st;
        }
    }
    return shape;
}

// Channel counts, the grid size of each input dimension and the entry count are checked before any
// values, so a shape mismatch stops the check before indexing. lcms holds either float or 16-bit
// entries; floats are scaled by 65535 so that both compare in the same units as ours.
void compare_table(const _lutdata& ours, const cmsStage* clut) {
    ASSERT_NE(clut, nullptr);
    ASSERT_EQ(ours.n_in, cmsStageInputChannels(clut));
    ASSERT_EQ(ours.n_out, cmsStageOutputChannels(clut));
    const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(clut));
    for (std::uint64_t d = 0; d < ours.n_in; ++d)
        ASSERT_EQ(ours.grid[d], data->Params->nSamples[d]) << "dimension " << d;
    ASSERT_EQ(ours.values.size(), data->nEntries);
    for (std::size_t k = 0; k < ours.values.size(); ++k) {
        const double theirs = data->HasFloatValues ? data->Tab.TFloat[k] * 65535.0 : data->Tab.T[k];
        ASSERT_NEAR(ours.values[k] * 65535.0, theirs, 0.02) << "value " << k;
    }
}

// Pairs our curve sets with lcms's curve-set stages by position, after their counts agree.
void compare_curve_sets(const std::vector<std::vector<_1dcurve>>& ours, const pipeline_shape& theirs) {
    ASSERT_EQ(ours.size(), theirs.curve_sets.size());
    for (std::size_t s = 0; s < ours.size(); ++s) {
        SCOPED_TRACE("curve set " + std::to_string(s));
        ASSERT_EQ(ours[s].size(), theirs.curve_sets[s].size());
        for (std::size_t k = 0; k < ours[s].size(); ++k) compare_curve(ours[s][k], theirs.curve_sets[s][k]);
    }
}

// For legacy mft tags, the input and output curves must be the pipeline's only two curve sets,
// around the table. For mAB and mBA, the element lists are put in running order: A-M-B towards the
// PCS and B-M-A towards the device. Empty lists are dropped so they line up with the stages
// shape_of found. A lut with n_in of 0 has no table, and then lcms must have none either.
void compare_lut(const _icc_profile& ours, const std::string& tag, cmsHPROFILE theirs) {
    const auto* pipeline = static_cast<const cmsPipeline*>(cmsReadTag(theirs, tag_of(tag)));
    ASSERT_NE(pipeline, nullptr);
    const pipeline_shape shape = shape_of(pipeline);
    if (ours.have<_type_mdlut2>(tag)) {
        const auto& lut = ours.get<_type_mdlut2>(tag);
        EXPECT_EQ(lut.input_curves.size(), cmsPipelineInputChannels(pipeline));
        EXPECT_EQ(lut.output_curves.size(), cmsPipelineOutputChannels(pipeline));
        compare_curve_sets({lut.input_curves, lut.output_curves}, shape);
        compare_table(lut.lut, shape.clut);
        return;
    }
    const auto& lut = ours.get<_type_lutAB>(tag);
    std::vector<std::vector<_1dcurve>> sets;
    const bool a2b = lut.signature() == "mAB ";
    for (const auto* set : a2b ? std::vector{&lut.a_curves, &lut.m_curves, &lut.b_curves}
                               : std::vector{&lut.b_curves, &lut.m_curves, &lut.a_curves})
        if (!set->empty()) sets.push_back(*set);
    compare_curve_sets(sets, shape);
    if (lut.lut.n_in != 0)
        compare_table(lut.lut, shape.clut);
    else
        EXPECT_EQ(shape.clut, nullptr);
}

// The tag types whose values this test compares against lcms.
bool is_decoded_type(const std::string& type) {
    return type == "XYZ " || type == "curv" || type == "para" || type == "mft1" || type == "mft2" ||
           type == "mAB " || type == "mBA " || type == "sf32";
}

// The first call, made with no buffer, returns the tag's size. Data shorter than the four-byte
// type signature gives an empty string, which callers treat as a tag to skip.
std::string raw_type(cmsHPROFILE h, cmsTagSignature sig) {
    std::string raw(cmsReadRawTag(h, sig, nullptr, 0), '\0');
    if (raw.size() < 4) return {};
    cmsReadRawTag(h, sig, raw.data(), cmsUInt32Number(raw.size()));
    return raw.substr(0, 4);
}

// Whether lcms fails to read a tag of a type this reader decodes.
bool has_unreadable_tag(cmsHPROFILE h) {
    for (cmsInt32Number i = 0; i < cmsGetTagCount(h); ++i) {
        const cmsTagSignature sig = cmsGetTagSignature(h, i);
        // Only types listed in is_decoded_type count; lcms failing on any other tag is ignored
        // here.
        if (is_decoded_type(raw_type(h, sig)) && !cmsReadTag(h, sig)) return true;
    }
    return false;
}

// The plug-in build leaves the lutAB, parametric-curve and sf32 types undecoded; other builds
// decode all of them.
bool decodable_here(const std::string& type) {
    return !kPlugin || (type != "mAB " && type != "mBA " && type != "para" && type != "sf32");
}

// lcms opening each profile is a precondition. Our reader may refuse a profile only when lcms also
// fails on one of its decoded tags.
TEST(IccProfileDebian, EveryProfileReadsAsLcmsReadsIt) {
    const auto paths = debian_profiles();
    ASSERT_FALSE(paths.empty()) << "install icc-profiles-free, colord-data and libgs-common";
    // Two profiles from different packages must be among the paths, so an install that lacks one
    // of them is noticed.
    for (const char* name : {"colord/sRGB.icc", "ghostscript/default_cmyk.icc"})
        EXPECT_TRUE(std::count(paths.begin(), paths.end(), fs::path(vov_test::debian_profile(name))));

    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        const std::string bytes = read_file(path);
        const LcmsProfile theirs(bytes);
        ASSERT_NE(theirs.handle, nullptr);
        std::unique_ptr<_icc_profile> ours;
        try {
            ours = std::make_unique<_icc_profile>(bytes);
        } catch (const vov::_brxerror& e) {
            // Malformed data in a decoded tag fails the profile: acceptable
            // only where lcms cannot read that tag either.
            EXPECT_TRUE(has_unreadable_tag(theirs.handle)) << "refused: " << e.what();
            continue;
        }

        // The top byte of the encoded version is binary-coded decimal: 0x04 gives 0*10 + 4 = 4,
        // and 0x21 would give 21.
        EXPECT_EQ(ours->version, int(cmsGetEncodedICCversion(theirs.handle) >> 24) / 16 * 10 +
                                     int(cmsGetEncodedICCversion(theirs.handle) >> 24) % 16);
        // Our pcs code 1 stands for XYZ, and any other value is compared as Lab.
        EXPECT_EQ(sig_text(cmsGetPCS(theirs.handle)), ours->pcs == 1 ? "XYZ " : "Lab ");
        EXPECT_EQ(ours->channels, cmsChannelsOf(cmsGetColorSpace(theirs.handle)));

        const cmsInt32Number count = cmsGetTagCount(theirs.handle);
        EXPECT_EQ(ours->tags.size(), std::size_t(count));
        for (cmsInt32Number i = 0; i < count; ++i) {
            const cmsTagSignature sig = cmsGetTagSignature(theirs.handle, i);
            const std::string tag = sig_text(sig);
            SCOPED_TRACE(tag);
            ASSERT_TRUE(ours->tags.count(tag));
            const _tagdata_itf* record = ours->tags.at(tag).get();
            const std::string type = raw_type(theirs.handle, sig);
            // Tags too short to carry a type, and tags our reader does not know, get no further
            // comparison.
            if (type.empty()) continue;
            if (dynamic_cast<const _type_unknown_tag*>(record)) continue;
            EXPECT_EQ(record->signature(), type);

            // A record counts as decoded unless it is an error record. For decoded types that are
            // not flagged as the wrong type, whether the record decoded must match this build's
            // plug-in setting.
            const bool decoded = !dynamic_cast<const _tagdata_error_itf*>(record);
            if (is_decoded_type(type) && !dynamic_cast<const _type_incorrect_type*>(record)) {
                EXPECT_EQ(decoded, decodable_here(type)) << "type " << type;
            }
            if (!decoded) continue;

            if (type == "XYZ ") {
                const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(theirs.handle, sig));
                ASSERT_NE(xyz, nullptr);
                const _xyz& v = ours->get_xyz(tag);
                EXPECT_NEAR(v.X, xyz->X, 1e-5);
                EXPECT_NEAR(v.Y, xyz->Y, 1e-5);
                EXPECT_NEAR(v.Z, xyz->Z, 1e-5);
            } else if (type == "curv" || type == "para") {
                compare_curve(ours->get_curve(tag),
                              static_cast<const cmsToneCurve*>(cmsReadTag(theirs.handle, sig)));
            } else if (type == "sf32" && tag == "chad") {
                const auto* m = static_cast<const double*>(cmsReadTag(theirs.handle, sig));
                ASSERT_NE(m, nullptr);
                for (int k = 0; k < 9; ++k) {
                    EXPECT_NEAR(ours->get<_type_float>(tag)[k], m[k], 1e-5) << k;
                    EXPECT_NEAR(ours->adaptation[k], m[k], 1e-5) << k;
                }
            } else if (type != "sf32") {
                compare_lut(*ours, tag, theirs.handle);
            }
        }

        // The media white as stored.
        const auto* wtpt = static_cast<const cmsCIEXYZ*>(cmsReadTag(theirs.handle, cmsSigMediaWhitePointTag));
        // Every profile must carry a media white point. The adaptation matrix must have nine
        // entries for every profile, whether or not chad is present.
        ASSERT_NE(wtpt, nullptr);
        EXPECT_NEAR(ours->media_white.X, wtpt->X, 1e-5);
        EXPECT_NEAR(ours->media_white.Y, wtpt->Y, 1e-5);
        EXPECT_NEAR(ours->media_white.Z, wtpt->Z, 1e-5);
        EXPECT_EQ(ours->adaptation.size(), 9u);
    }
}

// Multi-element LUTs as lcms writes them into a version 4 profile: every
// element (curves of both kinds, table, matrix with offset) in both
// directions.
std::string lcms_v4_lut_profile() {
    // A placeholder profile set to version 4.3; the test below checks that lcms wrote its
    // pipelines as mAB and mBA.
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());

    const cmsUInt16Number ramp[5] = {0, 1000, 20000, 50000, 65535};
    cmsToneCurve* sampled = cmsBuildTabulatedToneCurve16(nullptr, 5, ramp);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    const cmsFloat64Number srgb_params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    // lcms parametric type 4 is ICC function type 3; the five values are g, a, b, c and d of the
    // sRGB curve.
    cmsToneCurve* srgb = cmsBuildParametricToneCurve(nullptr, 4, srgb_params);
    cmsToneCurve* four[4] = {sampled, gamma, srgb, sampled};
    cmsToneCurve* three[3] = {gamma, sampled, srgb};
    const cmsFloat64Number matrix[9] = {0.5, 0.25, 0.125, 0, 1, 0, -0.25, 0.5, 0.75};
    const cmsFloat64Number offset[3] = {0.0625, 0, -0.125};

    // Table sizes are outputs times grid^inputs with a grid of 3: 3 * 3^4 = 243 for the 4-to-3
    // table and 4 * 3^3 = 108 for the 3-to-4 table.
    std::vector<cmsUInt16Number> table_4to3(3 * 81), table_3to4(4 * 27);
    for (std::size_t k = 0; k < table_4to3.size(); ++k) table_4to3[k] = cmsUInt16Number(k * 271);
    for (std::size_t k = 0; k < table_3to4.size(); ++k) table_3to4[k] = cmsUInt16Number(65535 - k * 599);

    // Towards the PCS, the stages run A curves, table, M curves, matrix with offset, then B
    // curves. B2A0 below uses the reverse order, so every element appears in both directions.
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, four));
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 3, 4, 3, table_4to3.data()));
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, three));
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, matrix, offset));
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, three));
    cmsWriteTag(h, cmsSigAToB0Tag, a2b);

    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 4);
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, three));
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, matrix, offset));
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, three));
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 3, 3, 4, table_3to4.data()));
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, four));
    cmsWriteTag(h, cmsSigBToA0Tag, b2a);

    cmsUInt32Number size = 0;
    // The first call only reports the size; the second fills the buffer.
    cmsSaveProfileToMem(h, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(h, bytes.data(), &size);
    // The pipelines and curves are released once the profile has been serialized.
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsFreeToneCurve(sampled);
    cmsFreeToneCurve(gamma);
    cmsFreeToneCurve(srgb);
    cmsCloseProfile(h);
    return bytes;
}

// The plug-in build must mark both tags as the wrong type. Other builds decode them and compare
// each element against lcms's pipeline.
TEST(IccProfileLcms, MultiElementLutsAsLcmsWritesThem) {
    const std::string bytes = lcms_v4_lut_profile();
    const LcmsProfile theirs(bytes);
    ASSERT_NE(theirs.handle, nullptr);
    ASSERT_EQ(raw_type(theirs.handle, cmsSigAToB0Tag), "mAB ");
    ASSERT_EQ(raw_type(theirs.handle, cmsSigBToA0Tag), "mBA ");
    const _icc_profile ours(bytes);
    EXPECT_EQ(ours.version, 4);
    for (const char* tag : {"A2B0", "B2A0"}) {
        SCOPED_TRACE(tag);
        if (kPlugin) {
            EXPECT_TRUE(dynamic_cast<const _type_incorrect_type*>(ours.tags.at(tag).get()));
            continue;
        }
        const auto& lut = ours.get<_type_lutAB>(tag);
        // In both directions, four A curves sit on the CMYK device side, and three M and three B
        // curves sit on the Lab side.
        EXPECT_EQ(lut.a_curves.size(), 4u);
        EXPECT_EQ(lut.m_curves.size(), 3u);
        EXPECT_EQ(lut.b_curves.size(), 3u);
        ASSERT_EQ(lut.matrix.size(), 9u);
        ASSERT_EQ(lut.offset.size(), 3u);
        // Entries 2 and 6 of the row-major matrix, 0.125 and -0.25, show that element order and
        // signs survive.
        EXPECT_NEAR(lut.matrix[2], 0.125, 1e-5);
        EXPECT_NEAR(lut.matrix[6], -0.25, 1e-5);
        compare_lut(ours, tag, theirs.handle);
    }
}

}  // namespace
