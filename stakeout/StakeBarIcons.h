// The pictures of the stake bar's buttons. Save, close, settings and the
// information button take the pictures the other tool bars use; recenter
// on point, section view and the slope staking toggle have their own.
#pragma once

#include "platform/win/WinApi.h"

// The bar's own pictures.
enum : UINT { kIconRecenterOnPoint = 630, kIconSectionView = 643, kIconSlopeStaking = 661 };

// Registers them once; later calls do nothing.
void RegisterStakeBarIcons();
