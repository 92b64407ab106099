// The store/edit point dialog: a point record is shown for the surveyor to
// check and complete (point ID, description and coordinates on the
// displayed axes) and is stored in the point database on OK.
//
// This is the share that the point list, the point-ID box and the other
// early callers reach today (entering a new point, editing a stored one);
// observations, GNSS reviews, notes, attributes and figure nodes complete
// it with the measurement subsystem.
#pragma once

#include "foundation/cogo_point.h"
#include "ui/XGDialog.h"

class CCgPoint;
struct cogo_obs_rec;

class CDlgEditPnts : public CXGDialog {
public:
    enum : UINT { IDD = 2110, IdPointId = 1001, IdCode = 1002, IdAxis1 = 1003, IdAxis2 = 1004, IdAxis3 = 1005 };
    enum : UINT { IdLabelPointId = 1011, IdLabelCode = 1012, IdLabelAxis1 = 1013, IdLabelAxis2 = 1014,
        IdLabelAxis3 = 1015 };
    // Flag word bits.
    enum : int { FlagMeasured = 1, FlagCalculated = 2, FlagUserEntered = 4, FlagKeepId = 16,
        FlagOfferExisting = 4096 };

    explicit CDlgEditPnts(CWnd* parent = nullptr);
    ~CDlgEditPnts() override;

    // Runs the dialog modally for the record. A record without a link to a
    // project point is stored as a new point (with the setup manager's
    // current point ID unless FlagKeepId is set); a record with a link edits
    // that point. An empty caption gives "Store Point" or "Edit Point".
    // IDOK (the record then holds the stored point) or IDCANCEL.
    virtual int StorePoint(cogo_point_rec* record, int flags, const cogo_obs_rec* observation, const void* gnss,
        const CString& caption);
    // Manual entry: a new point typed in by the user (flag 4), stored with
    // the current point ID. The dialog's answer.
    static int EnterPoints();
    // The point the dialog stored, or none.
    CCgPoint* GetStoredPoint() const { return m_storedPoint; }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;

    cogo_point_rec* m_record = nullptr;
    int m_flags = 0;
    CCgPoint* m_storedPoint = nullptr;
    CEdit m_pointId;
    CEdit m_code;
    CEdit m_axes[3];
    CStatic m_labels[5];
};
