// One face ("F") of a surface's TIN: the ids of its vertices, normally 3 or
// 4. Not a LandXML element; the surface's Faces element owns its faces.
#pragma once

#include "platform/base/Collections.h"

class CTinFace : public CArray<int, int> { };
