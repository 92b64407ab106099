// The Geodetic Calculator: converts one position between any two systems
// of the dictionary, each with its own vertical system, in either
// direction, and describes either side's system with its grid scale factor
// and convergence at the position. Its two systems are the application's
// (kept in the shared settings file), independent of the project's.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CGeodeticCalcDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeodeticCalcDlg)
public:
    enum : UINT {
        IDD = 2700, // the two sides one above the other
        IDD_DESKTOP = 2740, // the two sides next to each other
        IdFirst1 = 772,
        IdSecond1 = 746,
        IdHeight1 = 744,
        IdFirst2 = 2794,
        IdSecond2 = 2796,
        IdHeight2 = 752,
        IdConvert1To2 = 1151,
        IdConvert2To1 = 1157,
        IdInfo1 = 1158,
        IdInfo2 = 1159,
        IdFirstLabel1 = 2791,
        IdSecondLabel1 = 2792,
        IdHeightLabel1 = 3004,
        IdFirstLabel2 = 2793,
        IdSecondLabel2 = 2795,
        IdHeightLabel2 = 3005,
        IdBox1 = 3120,
        IdBox2 = 3121
    };
    static constexpr double kUnset = -99999999.0;

    explicit CGeodeticCalcDlg(CWnd* parent = nullptr);
    ~CGeodeticCalcDlg() override;
    CGeodeticCalcDlg(const CGeodeticCalcDlg&) = delete;
    CGeodeticCalcDlg& operator=(const CGeodeticCalcDlg&) = delete;

    // Runs the picker and takes its choice: 1 when chosen, 0 when cancelled.
    int SelectSystems();

    // A side's values (side 0 or 1): first (northing or latitude), second
    // (easting or longitude), height; metres and decimal degrees.
    double GetValue(int side, int index) const { return m_values[side][index]; }
    void SetValue(int side, int index, double value) { m_values[side][index] = value; }
    int IsGeographicSide(int side) const { return m_geographic[side]; }
    const char* GetKey(int side) const { return m_keys[side]; }
    // The text the last Information showed.
    const CString& GetLastReport() const { return m_lastReport; }
    void UpdateDisplay();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnLeaveBox(UINT id);
    afx_msg void OnConvert1To2() { Convert(1); }
    afx_msg void OnConvert2To1() { Convert(2); }
    afx_msg void OnInformation1() { ShowInformation(0); }
    afx_msg void OnInformation2() { ShowInformation(1); }
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Convert(int direction);
    void ShowInformation(int side);
    void ReadNames();
    void LayOut();

    CPointIdEdit m_boxes[2][3];
    CToolButton m_convert[2];
    CToolButton m_information[2];
    CString m_texts[2][3];
    // The texts last put in the boxes for the values (rounded to the display).
    CString m_shownTexts[2][3];
    CString m_labels[2][3];
    double m_values[2][3] = { { kUnset, kUnset, kUnset }, { kUnset, kUnset, kUnset } };
    int m_geographic[2] = { 0, 0 };
    char m_keys[2][200] = {};
    char m_verticals[2][200] = {};
    CString m_lastReport;
};
