// The fixed initial values of the Blowfish key schedule (the hexadecimal
// digits of pi). Every key schedule starts from a copy of them.
#pragma once

#include <cstdint>

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];
