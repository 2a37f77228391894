/*
 * Wraps the host's color services callback. A color is four 16-bit components passed as a plain
 * array. CSInitInfo prepares a conversion request, and the two Host functions adjust it for
 * picking or converting. call_host then copies the caller's color in, calls the host, and copies
 * the result back only on success. Mode numbers map to plane counts and color spaces through two
 * 18-entry tables.
 */
#include "color_services.h"

#include <cstring>

namespace vov::velmora {

namespace {

using namespace vav_host;

constexpr int kModes = 18;
constexpr int16 kDefault = 0;  // the caller's default number of planes

constexpr int16 kPlanesOfMode[kModes] = {1, 1, 3, 3, 4, 3, 3, kDefault, 1,
                                         3, 1, 3, 3, 4, kDefault, 1, 3, 1};
constexpr int16 kSpaceOfMode[kModes] = {
    kChosenSpace, kSpaceGray, kChosenSpace, kSpaceRGB,  kSpaceCMYK, kSpaceHSL,
    kSpaceHSB,    kChosenSpace, kSpaceGray, kSpaceLab,  kSpaceGray, kSpaceRGB,
    kSpaceLab,    kSpaceCMYK, kChosenSpace, kSpaceGray, kSpaceRGB,  kSpaceGray};

// Guards both tables: negative modes and modes of 18 or more take the fallback.
bool known(int16 mode) { return mode >= 0 && mode < kModes; }

OSErr call_host(ColorServicesProc proc, ColorServicesInfo& info, uint16_t* color) {
    // proc is checked before color, so a missing proc is reported even when color is also null.
    if (!proc) return kHostInsufficient;
    if (!color) return kNullPointer;
    CSCopyColor(info.colorComponents, color);
    const OSErr err = proc(&info);
    // On failure the caller's color keeps its original value.
    if (err == kNoErr) CSCopyColor(color, info.colorComponents);
    return err;
}

}  // namespace

void CSSetColor(uint16_t* color, uint16_t c1, uint16_t c2, uint16_t c3, uint16_t c4) {
    color[0] = c1;
    color[1] = c2;
    color[2] = c3;
    color[3] = c4;
}

void CSCopyColor(uint16_t* destination, const uint16_t* source) {
    // memmove copes with destination and source overlapping or being the same array.
    std::memmove(destination, source, 4 * sizeof(uint16_t));
}

void CSToPicker(uint16_t* color) {
    // Moves each component into the high byte: 0x12 becomes 0x1200, while 0x0123 becomes 0x2300
    // after the cast to 16 bits.
    for (int i = 0; i < 4; ++i) color[i] = static_cast<uint16_t>(color[i] << 8);
}

void CSFromPicker(uint16_t* color) {
    // Drops the low byte, so 0x1234 becomes 0x12. This undoes CSToPicker only for values that fit
    // in one byte.
    for (int i = 0; i < 4; ++i) color[i] = static_cast<uint16_t>(color[i] >> 8);
}

int16 CSPlanesFromMode(int16 mode, int16 defaultPlanes) {
    // Mode 7 holds kDefault, so CSPlanesFromMode(7, 2) returns 2. Mode 4 returns 4 whatever
    // default is passed.
    if (!known(mode) || kPlanesOfMode[mode] == kDefault) return defaultPlanes;
    return kPlanesOfMode[mode];
}

int16 CSModeToSpace(int16 mode) { return known(mode) ? kSpaceOfMode[mode] : kChosenSpace; }

OSErr CSInitInfo(ColorServicesInfo* info) {
    if (!info) return kNullPointer;
    *info = ColorServicesInfo{};
    info->infoSize = kColorServicesInfoSize;
    info->selector = kConvertColor;
    info->sourceSpace = kSpaceRGB;
    info->resultSpace = kChosenSpace;
    return kNoErr;
}

OSErr HostCSPickColor(ColorServicesProc proc, uint16_t* color, const unsigned char* prompt) {
    ColorServicesInfo info;
    CSInitInfo(&info);
    info.selector = kChooseColor;
    info.resultSpace = kSpaceRGB;
    info.pickerPrompt = prompt;
    return call_host(proc, info, color);
}

OSErr HostCSConvertColor(ColorServicesProc proc, int16 sourceSpace, int16 resultSpace,
                         uint16_t* color) {
    ColorServicesInfo info;
    CSInitInfo(&info);
    info.sourceSpace = sourceSpace;
    info.resultSpace = resultSpace;
    return call_host(proc, info, color);
}

}  // namespace vov::velmora
