// "Instrument Selection": what the program talks to (total station, its
// demo, a GNSS rover or reference receiver, the GNSS demo, or nothing),
// the named profile of that kind, and the connection. Opened after a
// project opens, by the new-project assistant and from the instrument
// menus.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CInstrumentSelectDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2856,
        IDD_LANDSCAPE = 2857,
        IdTotalStation = 2855,
        IdTotalStationDemo = 2856,
        IdGpsRover = 2858,
        IdGpsReference = 2859,
        IdGpsDemo = 2860,
        IdNone = 2857,
        IdProfileList = 1216,
        IdAdd = 1190,
        IdDelete = 1188,
        IdEdit = 1184,
        IdName = 1531,
        IdSave = 1263,
    };

    explicit CInstrumentSelectDlg(CWnd* parent = nullptr);
    ~CInstrumentSelectDlg() override;

    // 1 when the instrument of the current instrument type is connected.
    int IsConnected() const;

    BOOL OnInitDialog() override;
    // Shows the type's radio, profiles and buttons; `disconnectAllowed` 0
    // keeps a connection through the list's first fill.
    void RefreshType(int disconnectAllowed);
    void UpdateConnectButton();
    // 1 connects the current type's instrument, 0 disconnects both.
    int Connect(int connect);
    void FinishConnection();
    void WriteSelectionNote();

    afx_msg void OnTypeClicked();
    afx_msg void OnProfileChanged();
    afx_msg void OnAdd();
    afx_msg void OnSave();
    afx_msg void OnDelete();
    afx_msg void OnEdit();

protected:
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    // The list state (1) or the naming state entered by Add (0).
    void ShowListState(int list);

    CToolButton m_addButton;
    CToolButton m_deleteButton;
    CToolButton m_editButton;
    CToolButton m_saveButton;
    CPointIdEdit m_nameBox;
    CValueCombo m_profileList;
    CString m_listText;
    CString m_nameText;
    int m_disconnectAllowed = 0;
};
