#include "exchange/CCgPointDBFDlg.h"

#include "foundation/LoadStr.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

namespace {

DialogTemplate MakePointDatabaseTemplate()
{
    DialogTemplate t;
    t.id = CCgPointDBFDlg::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Courier New";
    t.fontPointSize = 8;
    t.AddItem("Edit", "", CCgPointDBFDlg::IDC_LIST, 2, 14, 156, 86,
        WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
    t.AddItem("Button", "RTS", CCgPointDBFDlg::IDC_RTS, 2, 102, 30, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePointDatabaseTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CCgPointDBFDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CCgPointDBFDlg::IDC_RTS, OnRotateTranslateScale)
END_MESSAGE_MAP()

CCgPointDBFDlg::CCgPointDBFDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20439, "Point Database"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetCloseCommand(2589);
}

CCgPointDBFDlg::~CCgPointDBFDlg() = default;

void CCgPointDBFDlg::StartBrowsing(BrowseCallback callback)
{
    m_callback = callback;
    m_listText = "ID         North        East         Elev     Desc\r\n";
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoints* points = database != nullptr ? database->GetCollection() : nullptr;
    if (points != nullptr) {
        const CCgPoints::PointMap& map = points->GetPointMap();
        CString key;
        CCgPoint* point = nullptr;
        for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
            map.GetNextAssoc(pos, key, point);
            if (point == nullptr)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "%-10s %12.3f %12.3f %8.3f %s\r\n", point->GetName().c_str(),
                point->GetY(), point->GetX(), point->GetZ(), point->GetDesc().c_str());
            m_listText += line;
        }
    }
    if (m_list.GetSafeHwnd() != nullptr)
        m_list.SetWindowText(m_listText);
}

BOOL CCgPointDBFDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_list.SetWindowText(m_listText);
    m_rearrange = 1;
    return TRUE;
}

void CCgPointDBFDlg::OnPaint()
{
    if (IsArrangeRequested() && m_list.GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        const int buttonRow = 22;
        m_list.MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 3 - buttonRow, TRUE);
        if (CWnd* rts = GetDlgItem(IDC_RTS))
            rts->MoveWindow(client.left + 1, client.bottom - 1 - buttonRow, 60, buttonRow, TRUE);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}

void CCgPointDBFDlg::OnRotateTranslateScale()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    HideModeless();
    CRotateTranslateScaleDlg* dialog = app->GetRotateTranslateScaleDlg();
    dialog->Begin(this);
    dialog->ShowModeless(1);
}
