// Tool-bar icons drawn as a coloured tile with a short white mark, for the
// tools whose artwork is a letter or a sign. A table of such icons is
// registered once; an id that already has a picture keeps it.
#pragma once

#include "platform/win/Resources.h"
#include "platform/win/WinApi.h"

#include <cstddef>
#include <utility>

struct GlyphIcon {
    UINT id;
    const char* mark;
    COLORREF tile;
};

void PaintGlyphIcon(HDC hdc, int width, int height, const GlyphIcon& glyph);
// Registers `painter` for the glyph's id unless the id already has an icon.
void RegisterGlyphIcon(const GlyphIcon& glyph, ResourcePainter painter);

namespace glyph_icons_detail {
// The resource table takes plain painter functions, so each entry of the
// table gets its own.
template <const GlyphIcon* Table, int... N> void RegisterEach(std::integer_sequence<int, N...>)
{
    (RegisterGlyphIcon(Table[N], [](HDC hdc, int width, int height) { PaintGlyphIcon(hdc, width, height, Table[N]); }),
        ...);
}
} // namespace glyph_icons_detail

template <const GlyphIcon* Table, std::size_t Count> void RegisterGlyphIcons()
{
    glyph_icons_detail::RegisterEach<Table>(std::make_integer_sequence<int, static_cast<int>(Count)>());
}
