// The Units and Scale dialog: the units in which the open project shows and
// reads distances and angles, its direction format, its combined scale
// factor and its curvature and refraction correction; "Save As Default"
// keeps the same choices for new projects. Mode 0 edits the open project
// (the unit lists are fixed, only formats and precisions change), mode 1
// a new project being created.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CUnitSettingsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CUnitSettingsDlg)
public:
    enum : UINT {
        IDD_LANDSCAPE = 2786,
        IDD_PORTRAIT = 138,
        IdDistanceUnit = 897,
        IdDistanceFormat = 2802,
        IdDistancePrecision = 2804,
        IdAngleUnit = 2779,
        IdAngleFormat = 2803,
        IdAnglePrecision = 2805,
        IdDirection = 893,
        IdScale = 3038,
        IdScaleLabel = 3039,
        IdCorrections = 1402,
        IdDistanceGroup = 3040,
        IdAngleGroup = 3041,
        IdDistanceFormatLabel = 3042,
        IdDistancePrecisionLabel = 3043,
        IdAngleFormatLabel = 3044,
        IdAnglePrecisionLabel = 3045,
        IdDirectionLabel = 3046
    };

    explicit CUnitSettingsDlg(CWnd* parent = nullptr);
    ~CUnitSettingsDlg() override;

    // Runs the dialog modally in mode 0 (project) or 1 (new project).
    virtual int RunModal(int mode);

    // The working values.
    int GetDistanceUnit() const { return m_distanceUnit; }
    int GetDistanceDecimals() const { return m_distanceDecimals; }
    int GetAngleUnit() const { return m_angleUnit; }
    int GetAngleDecimals() const { return m_angleDecimals; }
    int GetDirection() const { return m_direction; }
    double GetScaleFactor() const { return m_scaleFactor; }
    const CString& GetScaleText() const { return m_scaleText; }
    int GetCorrections() const { return m_corrections; }
    CValueCombo& GetList(UINT id);
    CPointIdEdit& GetScaleEdit() { return m_scaleEdit; }

    BOOL OnInitDialog() override;
    // Applies the working values to the open project.
    int ApplyToProject();
    // Stores the working values as the defaults of new projects.
    int SaveAsDefault();
    // Refills the lists from the working values.
    void FillChoices(int firstFill);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // Fits the controls into the body left by the caption and buttons.
    void LayOut();
    int m_layoutPending = 1;
    void OnListChanged(UINT id);
    void OnScaleKillFocus();
    // The scale text is read; false (after a message) when it holds no
    // number, which is refused rather than taken as 0.
    bool TakeScaleText();
    // The text the scale box shows for the factor.
    CString ScaleShown() const;

    CButton m_correctionsBox;
    CStatic m_scaleLabel;
    CValueCombo m_distanceUnitList;
    CValueCombo m_distanceFormatList;
    CValueCombo m_distancePrecisionList;
    CValueCombo m_angleUnitList;
    CValueCombo m_angleFormatList;
    CValueCombo m_anglePrecisionList;
    CValueCombo m_directionList;
    CPointIdEdit m_scaleEdit;
    CString m_scaleText;
    int m_corrections = 0;
    int m_mode = 0;
    int m_distanceUnit = 1;
    int m_distanceDecimals = 3;
    // The decimals of decimal feet while fractional feet are chosen: the
    // way back to decimal feet brings them back.
    int m_keptDistanceDecimals = -1;
    int m_angleUnit = 8;
    int m_angleDecimals = 0;
    int m_direction = 0;
    double m_scaleFactor = 1.0;
};
