// "Image Settings": a geo-referenced image's opacity, with its file, size
// and corners shown. Runs on the layer manager's item of the image and
// writes the opacity back on OK; an opacity outside 0 to 100 is refused and
// the dialog stays open.
#pragma once

#include "mapview/CLayerItem.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CImageLayerDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2852,
        IDC_OPACITY = 2847,
        IDC_SPIN = 1085,
        IDC_FILE = 2823,
        IDC_IMAGE_SIZE = 2854,
        IDC_NW_NORTH = 2850,
        IDC_NW_EAST = 2851,
        IDC_SE_NORTH = 2852,
        IDC_SE_EAST = 2853,
    };

    explicit CImageLayerDlg(CWnd* parent = nullptr);
    ~CImageLayerDlg() override;
    using CXGDialog::DoModal;
    int DoModal(CLayerItem* item);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    CLayerItem* m_item = nullptr;
    CPointIdEdit m_opacityBox;
    CSpinButtonCtrl m_spin;
    int m_opacity = 100;
    CString m_file, m_size, m_nwNorth, m_nwEast, m_seNorth, m_seEast;
};
