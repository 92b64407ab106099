#include "model/CTinPoint.h"

CTinPoint::CTinPoint()
{
    SetTypeId(4); // "P" in the reader's name table
}
