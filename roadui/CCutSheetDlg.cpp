/*
 * Offers four kinds of stake report, has the project's raw file written out as the chosen kind at
 * a path the user picks, and shows that report or an existing one. The radio handlers keep m_kind
 * in step with the buttons, and OnOK hands it to the raw file together with the path. Creating and
 * opening both go through BrowseReport and end in ViewReport. OnOK does not close the dialog, so
 * several reports can be made in one showing.
 */
#include "roadui/CCutSheetDlg.h"

#include "exchange/CFileViewerDlg.h"
#include "foundation/LoadStr.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"

namespace {

DialogTemplate MakeCutSheetTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CCutSheetDlg::IDD);
    t.cx = 150;
    t.cy = 110;
    t.AddItem("Button", "Cut Sheet Format", CCutSheetDlg::IDC_FORMAT_GROUP, 6, 16, 120, 66, BS_GROUPBOX);
    // WS_GROUP on the first radio button starts the group and the three after it go without, so
    // choosing one clears the others.
    t.AddItem("Button", "Point Stake", CCutSheetDlg::IDC_POINT_STAKE, 14, 28, 104, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Offset Stake", CCutSheetDlg::IDC_OFFSET_STAKE, 14, 40, 104, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "Slope Stake", CCutSheetDlg::IDC_SLOPE_STAKE, 14, 52, 104, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "Point and Offset Stake", CCutSheetDlg::IDC_POINT_AND_OFFSET, 14, 64, 104, 10,
        BS_AUTORADIOBUTTON);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCutSheetTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CCutSheetDlg, CXGDialog)
ON_BN_CLICKED(CCutSheetDlg::IDC_OPEN_REPORT, OnOpenReport)
ON_BN_CLICKED(CCutSheetDlg::IDC_POINT_STAKE, OnPointStake)
ON_BN_CLICKED(CCutSheetDlg::IDC_OFFSET_STAKE, OnOffsetStake)
ON_BN_CLICKED(CCutSheetDlg::IDC_SLOPE_STAKE, OnSlopeStake)
ON_BN_CLICKED(CCutSheetDlg::IDC_POINT_AND_OFFSET, OnPointAndOffsetStake)
END_MESSAGE_MAP()

CCutSheetDlg::CCutSheetDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CCutSheetDlg::~CCutSheetDlg() = default;

BOOL CCutSheetDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Cut Sheet Reports"));
    SetButtonLayout(3);
    SetButton1(LoadStr(0, "Create Report"));
    SetButton3(LoadStr(0, "Open Report"));
    SetHelpTopic("cut_sheet_reports.htm");
    CXGDialog::OnInitDialog();
    SetDlgItemText(IDC_FORMAT_GROUP, LoadStr(0, "Cut Sheet Format"));
    SetDlgItemText(IDC_POINT_STAKE, LoadStr(0, "Point Stake"));
    SetDlgItemText(IDC_OFFSET_STAKE, LoadStr(0, "Offset Stake"));
    SetDlgItemText(IDC_SLOPE_STAKE, LoadStr(0, "Slope Stake"));
    SetDlgItemText(IDC_POINT_AND_OFFSET, LoadStr(0, "Point and Offset Stake"));
    // Checks the button that matches m_kind's starting value, KindPoint. CheckRadioButton works on
    // the whole ID range from first to last, so the four radio IDs must stay consecutive, 1195 to
    // 1198.
    CheckRadioButton(IDC_POINT_STAKE, IDC_POINT_AND_OFFSET, IDC_POINT_STAKE);
    return TRUE;
}

void CCutSheetDlg::OnPointStake() { m_kind = KindPoint; }
void CCutSheetDlg::OnOffsetStake() { m_kind = KindOffset; }
void CCutSheetDlg::OnSlopeStake() { m_kind = KindSlope; }
void CCutSheetDlg::OnPointAndOffsetStake() { m_kind = KindPointAndOffset; }

// Both callers take an empty result as a cancel and do nothing. Without an application object the
// browser is given no starting folder.
CString CCutSheetDlg::BrowseReport(int mode)
{
    CFileBrowserDlg browser(this);
    browser.SetCaption(LoadStr(0, "Cut Sheet Report"));
    browser.SetMode(mode);
    CKestrelwickApp* app = GetApp();
    if (app != nullptr)
        browser.SetFolder(app->GetProjectFolder());
    if (browser.DoModal() != IDOK)
        return CString();
    return browser.GetPath();
}

void CCutSheetDlg::ViewReport(const CString& path)
{
    // Cut sheets are comma-separated with one header line; their numbers
    // are shown as the report wrote them.
    CFileViewerDlg viewer(this);
    viewer.SetFile(path, ',', 1, -1);
    viewer.DoModal();
}

void CCutSheetDlg::OnOK()
{
    const CString path = BrowseReport(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    if (path.IsEmpty())
        return;
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    // A non-zero result from Process counts as success. A missing application or raw file takes
    // the same branch as a failed run, so the user gets the message and not a viewer on a report
    // that was not made.
    if (raw != nullptr && raw->Process(CRawFile::kModeCutSheet, path, m_kind) != 0)
        ViewReport(path);
    else
        CMessageDlg(GetCaption(), this).ShowContinue(LoadStr(0, "Unable to create the cut sheet report."));
}

void CCutSheetDlg::OnOpenReport()
{
    const CString path = BrowseReport(CFileBrowserDlg::FBM_OPEN);
    if (!path.IsEmpty())
        ViewReport(path);
}
