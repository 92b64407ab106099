/*
 * Records the first database object made and forgets it when that same object is destroyed.
 */
#include "platform/scene/HDB.h"

namespace {
HDB* theDatabase = nullptr;
}

HDB::HDB()
{
    if (!theDatabase)
        theDatabase = this;
}

HDB::~HDB()
{
    if (theDatabase == this)
        theDatabase = nullptr;
}

void HDB::Init() { }

HDB* HDB::GetHDB()
{
    return theDatabase;
}
