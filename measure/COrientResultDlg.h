// "Orientation Result": how well the measured backsight fits the known
// points (errors at or past the profile's tolerances in bold red), the
// plate setting and the reciprocation choice. Accept (IDOK), Observe Again
// (100) or Cancel.
#pragma once

#include "measure/OrientationRecord.h"
#include "platform/base/CString.h"
#include "ui/ColorStatic.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class COrientResultDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2860,
        IDD_LANDSCAPE = 2862,
        IdObservation = 1518,
        IdCalculatedDistance = 1856,
        IdDistanceError = 2874,
        IdCalculatedElevation = 2876,
        IdElevationError = 2875,
        IdReciprocate = 2877,
        IdPlateList = 2779,
        IdPlateValue = 2866,
        IdObserveAgain = 2624,
    };
    enum { ResultObserveAgain = 100 };

    explicit COrientResultDlg(CWnd* parent);
    ~COrientResultDlg() override;

    void SetOrientation(OrientationRecord record) { m_orientation = std::move(record); }
    OrientationRecord GetOrientation() const { return m_orientation; }

    BOOL OnInitDialog() override;
    // Rebuilds every text from the record.
    void Refresh();

    afx_msg void OnPlateChanged();
    afx_msg void OnObserveAgain();
    afx_msg void OnReciprocate();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void MarkRed(CColorStatic& label);

    CColorStatic m_elevationErrorLabel;
    CColorStatic m_distanceErrorLabel;
    CButton m_reciprocateBox;
    CValueCombo m_plateList;
    CString m_observationText;
    CString m_plateValueText;
    CString m_distanceErrorText;
    CString m_elevationErrorText;
    CString m_calculatedDistanceText;
    CString m_calculatedElevationText;
    int m_reciprocateCheck = 0;
    OrientationRecord m_orientation;
};
