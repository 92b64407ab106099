#include "surfaces/engine/tin_draw.h"

int tin_draw(const char*, const char*)
{
    return 0;
}
