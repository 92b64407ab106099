// "DXF Settings": whether the text of a DXF file's layers is shown. Runs on
// the layer manager's item of the file and writes the choice back on OK.
#pragma once

#include "mapview/CLayerItem.h"
#include "ui/XGDialog.h"

class CDxfLayerDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2853, IDC_SHOW_TEXT = 1402, IDC_FILE = 2823 };

    explicit CDxfLayerDlg(CWnd* parent = nullptr);
    ~CDxfLayerDlg() override;
    using CXGDialog::DoModal;
    int DoModal(CLayerItem* item);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    CLayerItem* m_item = nullptr;
    int m_showText = 1;
    CString m_file;
};
