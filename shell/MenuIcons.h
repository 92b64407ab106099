// The pictures of the menu pages, drawn as simple glyphs: the number icons
// of the quick keys (1 to 9, A, B, C), the main page's entries, the back
// arrow of the sub-pages and the map of the main page's "Map View" button.
#pragma once

void RegisterMenuIcons();
