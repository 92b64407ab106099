#include "surfaces/CSurface.h"

void CSurface::UpdateDisplay(int)
{
    // The surface library and its map segment belong to the surfaces
    // subsystem; until they exist there is nothing to bring up to date.
}

void CSurface::Redraw()
{
    // As above: no map display of a surface is built yet.
}
