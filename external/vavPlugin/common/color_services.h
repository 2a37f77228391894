#pragma once
// The host's colour picker and colour conversions for host plug-ins. A
// colour is four 16-bit components; the picker keeps an 8-bit value in a
// component's high byte.
//
//   uint16_t colour[4];
//   CSSetColor(colour, 255, 128, 0, 0);
//   if (HostCSPickColor(record->colorServices, colour, prompt) == 0) ...

#include <cstdint>

#include "host_interface.h"

namespace vov::velmora {

void CSSetColor(uint16_t* color, uint16_t c1, uint16_t c2, uint16_t c3, uint16_t c4);
void CSCopyColor(uint16_t* destination, const uint16_t* source);
// Each component times 256, and back to its high byte.
void CSToPicker(uint16_t* color);
void CSFromPicker(uint16_t* color);

// The planes of an image mode (0 to 17); modes without a fixed number, and
// unknown modes, give defaultPlanes.
int16 CSPlanesFromMode(int16 mode, int16 defaultPlanes);
// The colour space of an image mode; -1 for a mode without one.
int16 CSModeToSpace(int16 mode);

// Clears the record and fills its size (36), the convert selector, source
// space RGB and a chosen result space; -1715 for null.
OSErr CSInitInfo(ColorServicesInfo* info);

// Shows the host's picker for an RGB colour with the prompt; the picked
// colour replaces color only when the host answers 0. -30900 without the
// host's procedure.
OSErr HostCSPickColor(ColorServicesProc proc, uint16_t* color, const unsigned char* prompt);
// Converts color from one space to another through the host, in place when
// the host answers 0.
OSErr HostCSConvertColor(ColorServicesProc proc, int16 sourceSpace, int16 resultSpace,
                         uint16_t* color);

}  // namespace vov::velmora
