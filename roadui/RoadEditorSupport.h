// What the road element editors share: reading a typed number through the
// units object without ever taking a value that is not a number, the grey
// read-only value cell, and the "selected" segment of the map's work area
// in which an editor previews the element it edits.
#pragma once

#include "platform/base/CString.h"

class CAlignment;
class CWnd;
class CGeomElement;
class CGridCtrl;
class CLandXmlPoint;
class CUnitsSettings;
class CXGDialog;
struct NMHDR;

namespace road_editor {

// A typed distance (or station): false for empty text, text the units
// object cannot read (it has reported it), and anything not finite, so that
// the caller keeps the previous value.
bool ParseTypedDistance(const CString& text, double* value);
// A length or radius of a road element typed as a distance on the ground,
// answered on the grid, where the road keeps it: through the COGO
// library's one conversion (cogo_ground_to_grid), as every tool converts a
// typed distance; a grid length is shown on the ground through
// cogo_grid_to_ground. The same refusals.
bool ParseTypedLength(const CString& text, double* value);
// The same for an angle in the project's angle unit, answered in decimal
// degrees;
bool ParseTypedAngle(const CString& text, double* value);
// and for a direction typed by the project's direction type, answered as a
// north azimuth.
bool ParseTypedDirection(const CString& text, double* value);

// The value cell of a row the user cannot change: read-only, RGB 230.
void MarkReadOnly(CGridCtrl* grid, int row, int col);

// One row of an element editor's grid: the label and whether the value may
// be typed.
struct ValueRow {
    UINT textId;
    const char* text;
    bool editable;
};

// An element editor's grid: labels in a fixed first column `labelWidth`
// pixels wide, values in the second, rows `rowHeight` high; cell selection
// off, editable, header sorting and fixed-row selection off.
void BuildValueGrid(CGridCtrl* grid, const ValueRow* rows, int count, int labelWidth, int rowHeight);
// Writes the values and marks the rows that cannot be typed.
void ShowValues(CGridCtrl* grid, const ValueRow* rows, const CString* values, int count);
// A tap on a value cell starts its in-place edit, or ends one in progress
// (Escape); the grid refuses to edit a read-only cell.
void TapValueCell(CGridCtrl* grid, const NMHDR* header);

// A number shown as a distance, a station, an angle or a direction; empty
// for no value or one that is not finite.
CString Distance(double value);
// A road element's grid length or radius shown as a distance on the ground.
CString Length(double grid);
CString Station(double value);
CString Angle(double value);
CString Direction(double value);

// The map markers of the editors: the start (1443, shared with the COGO
// tools), the end (1445) and a key point between (521); registered once.
void RegisterRoadEditorPictures();

// The grid filling the body the dialog's frame leaves (1 pixel in at the
// sides, 2 at the top and bottom), its last column stretched.
void LayOutGrid(CXGDialog* dialog, CGridCtrl* grid);

// The height a button needs to show its whole title wrapped in a button
// `width` pixels wide, as the program's buttons draw it (a pixel off the
// left, two off the right, two pixels spare above and below, under or
// beside its icon); at least `least`. A button without a window needs
// `least`.
int ButtonHeightForTitle(CWnd* button, int width, int least);
// The width of a window's text on one line in its own font; 0 without a
// window.
int TextWidth(CWnd* wnd);

// Whether the typed direction of turn is the list's "right" (resource
// `id`), in any case; every other text turns left.
bool IsRightTurn(const CString& text, UINT id);

// Clears the map markers of types `first` to `last`; then, when `show`,
// marks an element's start (1443, type 7) and end (1445, type 8).
void MarkElementEnds(int first, int last, bool show, const CLandXmlPoint* start, const CLandXmlPoint* end);

// Opens the map view's "workarea", "alignment" and "selected" and flushes
// everything in "selected"; false (nothing open) without a map. The caller
// draws and then closes with CloseSelectedSegment.
bool OpenSelectedSegment();
void CloseSelectedSegment();

// Whether the program runs in the desktop layout.
bool OnDesktop();
// A slope in percent, "%.3f%%"; empty for no value.
CString Percent(double value);
// The vertical distance of a slope (percent) over a width, and the slope
// of a vertical distance over a width (0 over no width).
double RiseOfSlope(double slope, double width);
double SlopeOfRise(double rise, double width);

// Builds an element's own map segment again by its kind (line, curve,
// spiral or chain; nothing for another kind).
void BuildElementDisplay(CGeomElement* element);

// Flushes the map's work-area "alignment" segment and, unless `clearOnly`
// or without a road, draws the road's geometry there: in the map's
// foreground colour on a monochrome display, else colour index 5, at
// `lineWeight` when it is above 0. The map is updated.
void DrawRoadInWorkArea(const CAlignment* road, bool clearOnly, double lineWeight);

} // namespace road_editor
