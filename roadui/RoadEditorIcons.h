// The pictures of the road editors' own buttons, drawn as simple glyphs (a
// short mark on a coloured tile) in the program's resource table.
#pragma once

// Registers the ones no other part of the program has registered; later
// calls do nothing.
void RegisterRoadEditorIcons();
