// What the GNSS profile dialogs share: the controller and its profile
// store, the row arrangement that fits the same dialog to the hand-held
// screens and the desktop, and the checks of texts that end up inside a
// receiver or modem command.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/WinLayer.h"

#include <cstddef>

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
// Metres in the current distance unit with that unit's own decimals.
CString GnssFormatMetres(double metres);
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
// Empty when `text` is a mount point name: letters, digits, '-', '_' and
// '.' only.
CString GnssMountpointProblem(const CString& text);
