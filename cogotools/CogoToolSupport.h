// What the COGO tool bars share: reading a typed value from a point-ID box
// (keeping the exact value an inverse or calculator action put there while
// the box is unedited), the map message, and the one message the tools give
// when their history file cannot be written.
#pragma once

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "platform/base/CString.h"

#include <vector>

class CPointIdEdit;
class CWnd;

namespace cogotool {

// Reads a value box: an empty text is no value; a box still showing what
// the inverse tool delivered (unedited since) gives the tool's exact value;
// anything else is parsed as an angle (decimal degrees) or a distance. A
// text that cannot be read gives no value (the parser has said why).
double ReadValueBox(CPointIdEdit& box, bool angle);
// Reads a value box the tool filled with `shown`, its text for `held`: a
// box left unedited keeps `held` with every digit (the text is rounded to
// the display precision); otherwise as above.
double ReadValueBox(CPointIdEdit& box, bool angle, double held, const CString& shown);
// Reads a direction box that shows `held`, a north azimuth, by the
// project's direction type: left unedited it keeps `held`; a typed or
// delivered direction comes back as a north azimuth. A typed quadrant
// bearing is the same direction under every direction type.
double ReadDirectionBox(CPointIdEdit& box, double held);
// The same for a tool that keeps a direction as the project shows it (a
// south azimuth under that direction type), `held` shown as `shown`.
double ReadShownDirectionBox(CPointIdEdit& box, double held, const CString& shown);
// Writes the text into the box unless it shows it already (a write counts
// as an edit and would drop a delivered exact value).
void WriteValueBox(CPointIdEdit& box, const CString& text);

// The pictures the COGO tools draw with, registered once: the report
// button's icon (2888) and the map markers for a chosen point (521), the
// first and second point of a baseline (2742, 2743), an intersection's
// candidates (2560) and a solution (1443); the tool bars' common icons come
// with the map tools' set.
void RegisterCogoToolPictures();

// The point ID a record carries (its field need not end in a zero).
CString PointId(const cogo_point_rec& record);

// The text of a box without its hint, blanks trimmed.
CString BoxText(const CPointIdEdit& box);

// Enables or disables the button; the focus stays where it was (a
// disabled button that had it gives it back to nothing otherwise).
void EnableKeepingFocus(CWnd& button, BOOL enable);

// Paged dialogs: shows or hides the dialog's controls of the IDs; moves
// the controls of a page (its group box first) by the offset that puts that
// group box on the anchor group box's place (a value list keeps its
// dropped-down height).
void ShowControls(CWnd& dialog, const std::vector<UINT>& ids, bool show);
void MovePageOnto(CWnd& dialog, UINT anchorGroup, const std::vector<UINT>& page);

// The map's message line (empty text clears it).
void SetMapMessage(const char* text);
// Appends a report to the project's COGO history; says so when the file
// cannot be written. False when it was not written.
bool AppendHistory(const CString& report);

} // namespace cogotool
