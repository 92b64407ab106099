// The surface modelling settings (contour interval, minimum elevation,
// maximum TIN side, gridded TIN and its grid size), kept by the surface
// library, and the two display settings the application keeps (colour TIN,
// preserve LandXML TIN). OK writes every value back; Cancel writes nothing.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CSurfaceSettingsDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2847,
        IdContourInterval = 2838,
        IdMinElevation = 745,
        IdLimitTinSide = 1402,
        IdMaxTinSide = 2843,
        IdGriddedTin = 2840,
        IdGridSize = 2842,
        IdPreserveTin = 2839,
        IdColourTin = 2841,
    };

    explicit CSurfaceSettingsDlg(CWnd* parent = nullptr);
    ~CSurfaceSettingsDlg() override;
    CSurfaceSettingsDlg(const CSurfaceSettingsDlg&) = delete;
    CSurfaceSettingsDlg& operator=(const CSurfaceSettingsDlg&) = delete;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnGriddedTin();
    void OnLimitTinSide();

protected:
    void OnOK() override;

private:
    enum { kContour, kMinElevation, kGridSize, kMaxTinSide, kBoxes };
    // The box's distance: the value it was opened with while its text is
    // unchanged (the text is rounded to the display precision), else the
    // text read in the project's unit; false when the text is no distance.
    // The box still shows the text it opened with.
    bool IsUntouched(int box);
    bool ReadBox(int box, double& value);

    CPointIdEdit m_boxes[kBoxes];
    double m_opened[kBoxes] = {};
    CString m_openedText[kBoxes];
};
