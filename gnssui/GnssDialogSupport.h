// What the GNSS profile dialogs share: the controller and its profile
// store, the row arrangement that fits the same dialog to the hand-held
// screens and the desktop, and the checks of texts that end up inside a
// receiver or modem command.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/WinLayer.h"

#include <cstddef>
#include <functional>

class CGnssController;
class CGnssProfileStore;
class CGnssReceiver;
struct GnssProfile;

CGnssController* GnssUiController();
CGnssProfileStore* GnssUiProfileStore();
// The connected receiver's driver, or null.
CGnssReceiver* GnssUiConnectedReceiver();

class CUnitsSettings;
CUnitsSettings* GnssUiUnits();
// The application's landscape layouts (true without an application).
bool GnssUiLandscape();
// The frame every GNSS settings dialog's template starts from: a modal popup
// sized for a landscape or a portrait hand-held screen.
DialogTemplate GnssDialogFrame(UINT id, bool landscape);
// Metres in the current distance unit with that unit's own decimals (or,
// with `projectPrecision`, the decimals the project is set to).
CString GnssFormatMetres(double metres, bool projectPrecision = false);
// Decimal degrees as a latitude or a longitude (hemisphere, degrees,
// minutes, seconds).
CString GnssFormatLatitude(double degrees);
CString GnssFormatLongitude(double degrees);
// A distance typed in the current distance unit into `metres`; an
// unreadable text (which the parser reports) leaves `metres` as it was.
void GnssParseMetres(const CString& text, double& metres);

// One line of a dialog: a label (0 for none) and up to two fields side by
// side (0 for none). A line whose label and fields are all hidden takes no
// room.
struct GnssDialogRow {
    UINT label;
    UINT field;
    UINT field2 = 0;
};

// Places the lines one below the other in `body`: labels from the left
// edge, fields from `labelShare` percent of the width to the right edge.
// The pitch is at most 30 pixels and shrinks so that every shown line fits.
void ArrangeGnssRows(CWnd* dialog, const CRect& body, const GnssDialogRow* rows, size_t count, int labelShare);

// Stretches the group box `group`, placed as the head line of its group,
// down around `last` and across `left` to `right`.
void FitGnssGroupBox(CWnd* dialog, UINT group, UINT last, int left, int right);

// Selects the whole text of `box` and gives it the focus, so that the
// surveyor can type the value again.
void FocusGnssBox(CWnd* dialog, UINT box);

// Empty when `text` may stand in a field of a receiver or modem command
// (a password, user name or APN); else the reason, for the user. The
// devices know no escaping, so a comma, a double quote or a control
// character would end the field or the command.
CString GnssCommandTextProblem(const CString& text);
// Empty when `text` is a mount point name that can stand as the path of a
// caster request as it is (a path segment: no blank, '/', '?', '#', stray
// '%', control character or non-ASCII letter); else the reason. Each
// receiver driver still refuses a name its own commands cannot carry.
CString GnssMountpointProblem(const CString& text);

// ---- the information dialogs ----

class CGridCtrl;
class CXGDialog;

// The template of a dialog whose body is one grid (control 1150):
// `cx` by `cy` dialog units.
DialogTemplate GnssGridDialogTemplate(UINT id, int cx, int cy);
// A table of two columns (label, value): no fixed cells, lines both ways,
// nothing editable or selectable, no sorting, columns resizable by mouse.
void SetupGnssInfoGrid(CGridCtrl& grid);
// Writes `text` into the cell and redraws it only when the cell shows
// something else (no flicker on a refresh); true when it wrote.
bool SetGnssCellText(CGridCtrl& grid, int row, int col, const CString& text);
// Places `grid` `inset` pixels inside the body the dialog's frame leaves
// (and, with `fillWidth`, widens its last column to the grid's width);
// answers the body. The caller clears its arrange flag.
CRect PlaceGnssGrid(CXGDialog& dialog, CGridCtrl& grid, int inset, bool fillWidth);
// Widens the last column so that the columns fill the grid's width.
void ExpandLastGnssColumn(CGridCtrl& grid);

// The message a window gets when a receiver query it asked for has ended:
// wParam the query's kind, lParam the receiver's answer.
UINT GnssQueryDoneMessage();

// The receiver queries of one window. A receiver may take seconds to answer
// (or never answer), so queries run on the controller's query thread; the
// window keeps showing what it has and can close at any time (an answer
// for a window that is gone is dropped). One query of each kind (0 to 31)
// is out at a time.
class GnssQueryGate {
public:
    explicit GnssQueryGate(CWnd* window)
        : m_window(window)
    {
    }
    // Queues `query` unless one of `kind` is still out; false then, and
    // without a controller or a window.
    bool Ask(int kind, std::function<int(CGnssReceiver&)> query);
    // The window's handler of GnssQueryDoneMessage calls this first.
    void Answered(int kind) { m_out &= ~(1u << kind); }
    bool IsOut(int kind) const { return (m_out & (1u << kind)) != 0; }

private:
    CWnd* m_window;
    unsigned m_out = 0;
    // The window the queries out were asked for: the answers of an earlier
    // window of the same dialog object never arrive.
    HWND m_askedFor = nullptr;
};
