// Where the user sets the project's horizontal coordinate system (a
// projected system of the dictionary) and its vertical system
// ("Ellipsoidal" or a geoid file), and may keep the choice as the default
// for new projects. OK applies the choice to the conversion service and
// records it in the project's raw file.
//
// Mode 0 is the user's own visit. Mode 1 comes from the conversion service
// when the project's systems could not be set up while a receiver needs
// them: it explains why it is shown and cannot be cancelled (Escape and the
// second button save the defaults instead).
#pragma once

#include "platform/base/CString.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CCoordSysSettingsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCoordSysSettingsDlg)
public:
    enum : UINT {
        IDD = 2790,
        IDD_DESKTOP = 2791,
        IdVertical = 1278,
        IdSystem = 2787,
        IdGroup = 2788,
        IdInfo = 1346,
        IdHorizontalBox = 3100,
        IdVerticalBox = 3101,
        IdGroupLabel = 3102,
        IdSystemLabel = 3103,
        IdInfoLabel = 3104,
        IdVerticalLabel = 3105
    };

    explicit CCoordSysSettingsDlg(CWnd* parent = nullptr);
    ~CCoordSysSettingsDlg() override;
    CCoordSysSettingsDlg(const CCoordSysSettingsDlg&) = delete;
    CCoordSysSettingsDlg& operator=(const CCoordSysSettingsDlg&) = delete;

    // Runs the dialog modally in `mode`. IDOK or IDCANCEL.
    int RunModal(int mode);

    const char* GetSystemKey() const { return m_systemKey; }
    const char* GetGroupDescription() const { return m_groupDescription; }
    const CString& GetVerticalName() const { return m_verticalName; }
    const CString& GetInfoText() const { return m_infoText; }
    CValueCombo& GetGroupCombo() { return m_groupCombo; }
    CValueCombo& GetSystemCombo() { return m_systemCombo; }
    CValueCombo& GetVerticalCombo() { return m_verticalCombo; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnGroupChange();
    afx_msg void OnSystemChange();
    afx_msg void OnVerticalChange();
    afx_msg void OnSaveAsDefault();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FillControls();
    // The system shown in the list becomes the one the dialog holds.
    void TakeShownSystem();
    // Asks to turn the map when the chosen system's orientation differs
    // from the map's; remembers the system asked about.
    void CheckOrientation();
    void LayOut();

    CValueCombo m_verticalCombo;
    CValueCombo m_systemCombo;
    CValueCombo m_groupCombo;
    CString m_infoText;
    char m_groupDescription[101] = {};
    char m_systemKey[103] = {};
    // The system the orientation question was last about: groups passed on
    // the way to the chosen one ask nothing, the chosen one is asked about
    // once (when chosen, else at OK).
    CString m_orientationAsked;
    CString m_verticalName;
    int m_mode = 0;
};
