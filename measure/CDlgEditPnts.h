// The store/edit point dialog: the one page through which a measured,
// computed, GNSS or typed point is stored and a stored point is edited. It
// shows the point ID, the description (with type-ahead completion from the
// automap library), the coordinates, the note and the observation height
// (prism or antenna height, which recomputes the point), offers the line
// toggles, the advanced attributes, the GIS attributes and the review of the
// observation, validates the point ID and stores the point in the point
// database, its figure node with it.
#pragma once

#include "foundation/cogo_point.h"
#include "measure/PointStoreAction.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <functional>

class CCgPoint;
class CRawFile;
struct FigureNode;
class CGnssMeasurement;
struct cogo_obs_rec;

class CDlgEditPnts : public CXGDialog {
    DECLARE_DYNCREATE(CDlgEditPnts)
public:
    // Templates: landscape (main window wider than tall) and portrait.
    enum : UINT { IDD_LANDSCAPE = 2634, IDD_PORTRAIT = 109 };
    enum : UINT {
        IdPointId = 1282,
        IdCode = 1286,
        IdList = 1158,
        IdAxis1 = 2923,
        IdAxis2 = 2924,
        IdAxis3 = 2925,
        IdNote = 2899,
        IdObsHeight = 2926,
        IdLineToggle = 2878,
        IdSplineToggle = 2894,
        IdArcToggle = 2895,
        IdReview = 2896,
        IdAttributes = 2897,
        IdAdvanced = 2898,
        IdCompletionList = 1348,
        IdLabelPointId = 1283,
        IdLabelCode = 1287,
        IdLabelAxis1 = 873,
        IdLabelAxis2 = 876,
        IdLabelAxis3 = 877,
        IdLabelObsHeight = 1101,
        IdStoreTraverse = 2624,
    };
    // Flag word bits.
    enum : int {
        FlagMeasured = 1,
        FlagCalculated = 2,
        FlagUserEntered = 4,
        FlagKeepId = 16,
        FlagCompact = 32,
        FlagCoordinatesReadOnly = 64,
        FlagViewOnly = 128,
        FlagObsHeightDisabled = 256,
        FlagNoAutomapOffer = 512,
        FlagSideShotOnly = 1024,
        FlagPointButtons = 2048,
        FlagOfferExisting = 4096,
        FlagValidateOnly = 8192,
    };
    // The timer that hides the completion list after the description box
    // lost the focus, and its delay.
    enum : UINT_PTR { kHideListTimer = 1 };
    enum : UINT { kHideListDelay = 250 };

    explicit CDlgEditPnts(CWnd* parent = nullptr);
    ~CDlgEditPnts() override;

    // Runs the page modally for the record (see the flag word). A record
    // linking a stored point edits it; any other is stored as a new point.
    // An empty caption gives "Store Point" or "Edit Point". IDOK (the
    // record then holds the final point, status 1) or IDCANCEL (the record
    // is unchanged). The page writes a changed prism height into the
    // observation's target height.
    virtual int StorePoint(
        cogo_point_rec* record, int flags, cogo_obs_rec* observation, CGnssMeasurement* gnss, CString caption);
    // Manual entry of points one after the other, each with its raw
    // record (WriteStoredRecord); the number stored.
    int EnterPoints();
    // The raw record of the point the last StorePoint stored as a new point
    // (`record`): a plain store record, or, when the store replaced a point
    // of that ID, the crew's edit record, which processing replays over
    // whatever the point was (a plain one never replaces an observed point).
    // `before` writes the records that go in front of it (a tool's notes):
    // all of them reach the disk together or none does. A store is all or
    // nothing: when the records cannot be written, everything the store
    // changed is put back (the point removed or the point it replaced
    // restored, its figure node and attributes taken back, the point ID
    // not moved on) and the crew is told why. 0 when the store was put
    // back (or there was no record), else 1.
    int WriteStoredRecord(
        const cogo_point_rec* record, const std::function<void(CRawFile*)>& before = {});
    // The records of the point the last StorePoint stored or edited, for a
    // tool whose records are its own (an observation, an edit record): as
    // WriteStoredRecord, all of them or none, and the store or edit put
    // back when they cannot be written. 0 when put back, else 1.
    int WriteStoreRecords(const std::function<void(CRawFile*)>& records);
    // Whether the last StorePoint stored or edited a point whose records
    // are still to be written (not when the crew took an existing point).
    bool HasStoreToWrite() const { return !m_trail.IsEmpty(); }
    // The point of the last store put back by WriteStoredRecord, as the
    // crew gave it, to be offered again; `link` 0.
    const cogo_point_rec& GetRefusedRecord() const { return m_refused; }
    // 1 when the last StorePoint stored a new point over one of its ID.
    int HasReplacedPoint() const { return m_replaced; }
    // The point stored or taken by the last StorePoint (the edited point
    // before storing).
    CCgPoint* GetStoredPoint() const { return m_point; }
    // 1 unless the user left with "Store TR".
    int IsStoreAsSideShot() const { return m_sideShot; }

    // 0 for a text that cannot stand in a comma-separated raw record (a
    // comma, a double quote or a control character), else 1.
    static int IsRawRecordSafe(const char* text);
    // The description as the page opens it: "No Desc" and "<No Desc>" are
    // empty; with `split`, "NOTE:DESC" (the note cut at a '~') splits into
    // both. A stored point's code is kept whole: it may hold ':' itself.
    static void CleanDescription(cogo_point_rec* record, bool split = true);

    // The page's state, for the callers and tests.
    const cogo_point_rec& GetWorkingRecord() const { return m_work; }
    int IsNewPoint() const { return m_newPoint; }
    int GetSurveyRole() const { return m_role; }
    int GetDtmAttribute() const { return m_dtm; }
    int GetPointType() const { return m_pointType; }
    int GetGeometry() const { return m_geometry; }
    int GetZoneNumber() const { return m_zone; }
    int IsCompletionListShown() const;
    // The "Observation Review" text of the page's observation or GNSS
    // measurement.
    CString BuildReviewText();

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;
    // 1 to go on, 0 to stop (the message was shown).
    int CheckPointId();

protected:
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnDescriptionList();
    afx_msg void OnNote();
    afx_msg void OnFeatureAttributes();
    afx_msg void OnAdvanced();
    afx_msg void OnReviewObservation();
    afx_msg void OnLineToggle();
    afx_msg void OnSplineToggle();
    afx_msg void OnArcToggle();
    afx_msg void OnStoreTraverse();
    afx_msg void OnFirstCoordinateKillFocus();
    afx_msg void OnSecondCoordinateKillFocus();
    afx_msg void OnThirdCoordinateKillFocus();
    afx_msg void OnPointIdKillFocus();
    afx_msg void OnObsHeightChange();
    afx_msg void OnObsHeightKillFocus();
    afx_msg void OnDescriptionChange();
    afx_msg void OnDescriptionKillFocus();
    afx_msg void OnCompletionSelect();
    afx_msg void OnCompletionSetFocus();
    afx_msg void OnCompletionKillFocus();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FillDescriptionList();
    void UpdateLayout();
    void RefreshFields(int withHeights);
    void UpdateLineToggles();
    void ShowDescriptionList(int show);
    void ToggleLineMode(int mode);
    // Parses a coordinate box into its displayed axis (an emptied box
    // leaves the axis without a value); 0 when unreadable. A refused or
    // empty text stays in its box as typed.
    int TakeCoordinate(int axis);
    // Whether the axis box holds other than the shown (rounded) coordinate.
    bool AxisEdited(int axis);
    // Applies the observation height text (on change and on leaving).
    void ApplyObsHeight(int leaving);
    // The texts still in the boxes that their leaving would have taken
    // (Enter pressed in a box); false when a coordinate text was refused.
    bool TakePendingTexts();
    void SetRecordDescription(const CString& text);
    // The description box's text into the record, unless it only lacks
    // the record's control characters.
    void TakeDescriptionBox();
    CString DescriptionText() const;

    // What the last store changed, until its raw record is written.
    CPointStoreAction m_trail;
    cogo_point_rec m_refused {};
    cogo_point_rec m_work {};
    int m_flags = 0;
    cogo_obs_rec* m_observation = nullptr;
    CGnssMeasurement* m_gnss = nullptr;
    int m_newPoint = 1;
    // The last store of a new point replaced a point of that ID.
    int m_replaced = 0;
    CCgPoint* m_point = nullptr;
    int m_dtm = 1;
    int m_role = 0;
    int m_pointType = 0;
    int m_geometry = 1;
    int m_zone = 0;
    int m_sideShot = 1;
    int m_initialised = 0;
    // 1 for a coordinate box whose text the parser refused or that was
    // emptied: the text stays as typed until it is taken.
    int m_keptAxisText[3] = { 0, 0, 0 };
    // The completion list.
    int m_completionArmed = 1;
    int m_hidePending = 0;
    UINT_PTR m_timerId = 0;
    int m_obsHeightShown = 0;
    int m_firstPaint = 1;
    // The height last applied, so that applying the same text again
    // changes nothing.
    double m_appliedHeight = 0.0;
    CString m_heightText;
    // The description box's text as the page last set it.
    CString m_shownDescription;

    CPointIdEdit m_pointIdBox;
    CPointIdEdit m_descriptionBox;
    CPointIdEdit m_axisBoxes[3];
    CPointIdEdit m_heightBox;
    CStatic m_labels[6];
    CListBox m_completion;
    CToolButton m_listButton;
    CToolButton m_noteButton;
    CToolButton m_lineToggle;
    CToolButton m_splineToggle;
    CToolButton m_arcToggle;
    CToolButton m_reviewButton;
    CToolButton m_attributesButton;
    CToolButton m_advancedButton;
};
