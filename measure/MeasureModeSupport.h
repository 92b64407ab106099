// What the observation dialogs of the measure modes share: the observed
// point of an observation over the current setup, the elevation a measured
// line carries to a point, the observation grid of the line methods, their
// map graphics and the raw-file notes written with a stored solution.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "platform/win/WinStructs.h"

#include <functional>

class CGridCtrl;
class CRawFile;
class CWnd;

namespace measuremode {

// True when the value holds a number (neither the no-value mark nor an
// infinity or NaN).
bool HasValue(double value);

// The observed point of an observation over the current station setup and
// the instrument height in force, in the project unit. 0 (the point without
// position) when the observation has no slope distance or no setup applies.
int ObservePoint(const cogo_obs_rec& observation, cogo_point_rec* point, double* instrumentHeight);

// The instrument height in force, in the project unit.
double CurrentInstrumentHeight();

// The elevation a line through A and B gives the point S: the grade of A to
// B carried to S's place along the line, zA + (zB - zA) tS / tAB, with tS
// the signed horizontal distance from A to S's foot on the line. The
// no-value mark when A or B has no elevation; zA when A and B stand in one
// place in plan (the line has no grade there).
double LineElevation(const cogo_point_rec& a, const cogo_point_rec& b, const cogo_point_rec& s);

// True when the two points stand within 0.1 mm of each other in plan.
bool SamePlace(const cogo_point_rec& a, const cogo_point_rec& b);

// True when `point` lies ahead of `station` on the sight of azimuth
// `sightAzimuth` (degrees): a crossing of the sight's line behind the
// instrument, or on it, is not where the telescope points.
bool LiesAheadOnSight(const cogo_point_rec& station, double sightAzimuth, const cogo_point_rec& point);

// The observation rows of a line method: per slot the observation, the
// point it gives over the current setup and the instrument height then.
struct ObservationSlots {
    enum { kMost = 4 };
    explicit ObservationSlots(int slots);
    // Every value unset, every point empty.
    void Reset();
    // Copies the observation into the slot; 1 when it gives a point (which
    // the slot then holds with the instrument height), else 0 and the
    // slot's point stays as it was.
    int Observe(int slot, const cogo_obs_rec& observation);
    // The rows of the slots that `observed` accepts (empty cells for the
    // others) and the selected row of `current`; the number accepted.
    int ShowRows(CGridCtrl& grid, int current, const std::function<bool(int)>& observed) const;
    // The slot after `current`, wrapping to 0 (also from -1 or beyond).
    int Next(int current) const;

    int count;
    cogo_obs_rec observations[kMost];
    cogo_point_rec points[kMost];
    double instrumentHeights[kMost];
};

// A click in the grid: the clicked data row becomes the current slot and
// is selected; the header row or outside the rows keep it.
void TakeGridClick(CGridCtrl& grid, const NMHDR* notify, int slotCount, int* current, LRESULT* result);

// What a line method's opening needs: caption, "Measure" and "Store Pnt"
// texts, help topic, the id of the first of the six header texts and the
// row names.
struct LineDialogTexts {
    CString caption;
    CString measure;
    CString store;
    const char* help;
    UINT headerId;
};
// Opens a line method's dialog: its texts, button layout 3 (Measure, Store
// Pnt, Cancel), the grid as the dialog's body, the base's opening and the
// grid's rows. The caller refreshes the rows.
void OpenLineMethodDialog(
    CWnd* dialog, CGridCtrl& grid, const LineDialogTexts& texts, const CString* rowNames, int rows);

// The observation grid: `rows` data rows under the header, six columns
// ("Point", "Horizontal Angle", "Vertical Angle", "Slope Distance", "HR",
// "HI"), list mode with single-row selection, nothing editable.
void SetUpObservationGrid(CGridCtrl& grid, int rows, const CString* header, const CString* rowNames);
// One data row (1-based grid row): the angles, slope distance, target and
// instrument height of an observation, or empty cells without one. A
// missing slope distance shows an empty cell.
void ShowObservationRow(CGridCtrl& grid, int row, const cogo_obs_rec* observation, double instrumentHeight);
// Every column as wide as its widest text plus 12 pixels, and the row of
// `slot` (slot + 1) selected.
void FitAndSelect(CGridCtrl& grid, int slot);
// The data row a click landed on as a slot, or `current` when it landed on
// the header row or outside the rows.
int ClickedSlot(const NMHDR* notify, int slotCount, int current);

// The map: the prompt text (empty clears it).
void SetMapPrompt(const CString& text);
// Removes the dialog graphics (group 1 lines, type 1 markers) and the
// prompt.
void ClearMapGraphics();
// Markers at the observed line points and, with both, the line between.
void DrawLinePoints(const cogo_point_rec* first, const cogo_point_rec* second);

// "HI%.3f,HR%.3f,AR%s,ZE%s,SD%.4f,--%s" (or without SD when the slope
// distance has no value and `withDistance` is false).
CString ObservationNote(double instrumentHeight, const cogo_obs_rec& observation, const CString& label,
    bool withDistance = true);

// Runs the store point dialog for the solution (flags 1, no caption); on
// IDOK writes the title note, the notes `writeNotes` adds and the stored
// point's SP record, all together. 1 when stored; 0 when the crew left or
// the records could not be written (then the store is put back and the
// crew told why, and the tool keeps its observations).
int StoreSolution(cogo_point_rec* solution, const CString& title, const std::function<void(CRawFile*)>& writeNotes);

// A message under the dialog's caption with a single Continue button.
void ShowFailure(const CString& caption, const CString& text);

// True when the program's window is wider than tall (the landscape and
// desktop layouts).
bool IsWideScreen();

// Places the instruction text and the grid in the client area, stretches
// the grid's rows to its height and arranges the frame.
void LayOutTextAndGrid(CWnd* dialog, UINT textId, CGridCtrl& grid, int textTop, int textHeight, int gridTop,
    int gridHeight);

} // namespace measuremode
