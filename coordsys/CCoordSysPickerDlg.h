// Chooses the two coordinate systems of the Geodetic Calculator: for each
// side a group of the dictionary, a system of that group and a vertical
// system ("Ellipsoidal" or a geoid file), with the chosen system's
// description beside it. OK ends it with the current choice.
#pragma once

#include "platform/base/CString.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CCoordSysPickerDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCoordSysPickerDlg)
public:
    enum : UINT {
        IDD_DESKTOP = 3005,
        IDD = 3006,
        IdGroup1 = 2788,
        IdSystem1 = 2787,
        IdVertical1 = 2791,
        IdGroup2 = 2789,
        IdSystem2 = 2790,
        IdVertical2 = 2792,
        IdInfo1 = 772,
        IdInfo2 = 773,
        IdBox1 = 3110,
        IdBox2 = 3111,
        IdHorizontalLabel1 = 3112,
        IdHorizontalLabel2 = 3113,
        IdVerticalLabel1 = 3114,
        IdVerticalLabel2 = 3115
    };

    explicit CCoordSysPickerDlg(CWnd* parent = nullptr);
    ~CCoordSysPickerDlg() override;
    CCoordSysPickerDlg(const CCoordSysPickerDlg&) = delete;
    CCoordSysPickerDlg& operator=(const CCoordSysPickerDlg&) = delete;

    // The four names the dialog starts with.
    void SetChoice(const char* key1, const char* vertical1, const char* key2, const char* vertical2);
    // The four names chosen (buffers of at least 200 bytes).
    void GetChoice(char* key1, char* vertical1, char* key2, char* vertical2) const;

    // Side 0 or 1, for those who look at the dialog.
    CValueCombo& GetGroupCombo(int side) { return m_sides[side].group; }
    CValueCombo& GetSystemCombo(int side) { return m_sides[side].system; }
    CValueCombo& GetVerticalCombo(int side) { return m_sides[side].vertical; }
    const CString& GetInfoText(int side) const { return m_sides[side].info; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnGroup1() { OnGroupChange(0); }
    afx_msg void OnGroup2() { OnGroupChange(1); }
    afx_msg void OnSystem1() { OnSystemChange(0); }
    afx_msg void OnSystem2() { OnSystemChange(1); }
    afx_msg void OnVertical1() { OnVerticalChange(0); }
    afx_msg void OnVertical2() { OnVerticalChange(1); }
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct Side {
        CValueCombo group;
        CValueCombo system;
        CValueCombo vertical;
        CString info;
        char key[200] = {};
        char groupDescription[200] = {};
        char verticalName[200] = {};
    };

    void OnGroupChange(int side);
    void OnSystemChange(int side);
    void OnVerticalChange(int side);
    // Lists the side's systems for its group and describes the chosen one.
    void RefreshSide(int side);
    void LayOut();

    Side m_sides[2];
};
