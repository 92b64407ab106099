// The Volume Calculation dialog: the volume between a calculated surface and
// a reference surface or a level datum, over the whole surface or only
// inside an area taken from a picked figure. The surface library computes;
// this dialog chooses the inputs, feeds the area, reports the result and
// keeps it in the calculation history. Made once by the application, shown
// modeless from the Surface Manager and hidden (never destroyed) by Define
// Area and Close, so the datum, the constraint and the area survive.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <vector>

class CSurface;

class CVolumeCalcDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2849,
        IdCalculatedGroup = 2846,
        IdReferenceGroup = 2847,
        IdCalculated = 2779,
        IdDatumRadio = 1202,
        IdDatum = 2844,
        IdSurfaceRadio = 1195,
        IdReference = 2780,
        IdConstrain = 1402,
        IdDefineArea = 1151,
    };

    explicit CVolumeCalcDlg(CWnd* parent = nullptr);
    ~CVolumeCalcDlg() override;
    CVolumeCalcDlg(const CVolumeCalcDlg&) = delete;
    CVolumeCalcDlg& operator=(const CVolumeCalcDlg&) = delete;

    BOOL OnInitDialog() override;

    // Refills the calculated-surface list (when the Surface Manager shows
    // the dialog and when the area tool bar closes).
    void RefreshSurfaces();
    void RefreshControls();

    // The area, as the area tool bar builds it.
    void ClearArea();
    void AddAreaPoint(const cogo_point_rec& point);
    // With `start` the first point, else the one after the last answered;
    // null when empty or past the end.
    const cogo_point_rec* NextAreaPoint(bool start);
    int GetAreaCount() const { return static_cast<int>(m_area.size()); }
    // Clears the area's construction lines and, unless `clearOnly`, draws
    // the area closed.
    void DrawArea(bool clearOnly);

    double GetDatum() const { return m_datum; }
    int IsConstrained() const { return m_constrain; }
    // The text of the last report shown (empty before the first).
    const CString& GetLastReport() const { return m_lastReport; }

    void OnOK() override;
    void OnCancel() override;
    void OnDefineArea();
    // The lists let go of the surfaces about to be freed, then list the
    // surfaces left.
    void ForgetDesign() override;
    void ListDesignLeft() override;

protected:
    afx_msg void OnCalculatedChanged();
    afx_msg void OnReferenceKind();
    afx_msg void OnConstrain();
    afx_msg void OnDatumLeave();
    DECLARE_MESSAGE_MAP()

private:
    CSurface* SelectedSurface(UINT listId);
    void MakeSelectedSurfaceActive();
    CString BuildReport(CSurface* calculated, CSurface* reference, double positive, double negative, double net,
        double thickness, double area) const;

    CPointIdEdit m_datumBox;
    CToolButton m_defineArea;
    double m_datum = 0.0;
    int m_constrain = 0;
    std::vector<cogo_point_rec> m_area;
    size_t m_readPosition = 0;
    CString m_lastReport;
};
