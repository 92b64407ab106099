// The pictures of the road editors' own buttons, drawn as simple glyphs (a
// short mark on a coloured tile) in the program's resource table.
#pragma once

// Registers the ones that have no picture yet; every dialog that shows one
// calls it before it makes its buttons.
void RegisterRoadEditorIcons();
