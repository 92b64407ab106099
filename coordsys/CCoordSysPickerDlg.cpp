/*
 * Lets the user pick a group, a system and a vertical system for each of two sides. The caller
 * hands the names in with SetChoice before the dialog runs and takes them back with GetChoice
 * afterwards. In between they live in m_sides, which the list handlers update on every selection,
 * so OK has nothing left to collect. Both sides share one set of methods, told apart by an index
 * that selects the state in m_sides and the control ids in kSideIds. A new group refills the
 * system list through RefreshSide, while a new system changes just the key and its description.
 */
#include "coordsys/CCoordSysPickerDlg.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CoordSysDialogSupport.h"
#include "foundation/LoadStr.h"
#include "platform/win/DataExchange.h"

#include <cstring>

namespace {

// Names the controls of one side, so that the template, the subclassing and the layout can loop
// over both sides.
struct SideIds {
    UINT box, horizontalLabel, group, system, info, verticalLabel, vertical;
    const char* title;
};

// Row s belongs to m_sides[s]; the two must stay in the same order.
const SideIds kSideIds[2] = {
    { CCoordSysPickerDlg::IdBox1, CCoordSysPickerDlg::IdHorizontalLabel1, CCoordSysPickerDlg::IdGroup1,
        CCoordSysPickerDlg::IdSystem1, CCoordSysPickerDlg::IdInfo1, CCoordSysPickerDlg::IdVerticalLabel1,
        CCoordSysPickerDlg::IdVertical1, "Coordinate System 1" },
    { CCoordSysPickerDlg::IdBox2, CCoordSysPickerDlg::IdHorizontalLabel2, CCoordSysPickerDlg::IdGroup2,
        CCoordSysPickerDlg::IdSystem2, CCoordSysPickerDlg::IdInfo2, CCoordSysPickerDlg::IdVerticalLabel2,
        CCoordSysPickerDlg::IdVertical2, "Coordinate System 2" },
};

// The dialog lays its controls out on the screen it gets; the templates
// only hold them.
DialogTemplate MakePickerTemplate(UINT id)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 220;
    t.cy = 200;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    for (int s = 0; s < 2; ++s) {
        const SideIds& ids = kSideIds[s];
        // The boxes start at 14 and 106 and are 90 high, so 2 units stay free between them and the
        // second ends at 196 of 200.
        const int top = 14 + s * 92;
        t.AddItem("Button", ids.title, ids.box, 2, top, 216, 90, BS_GROUPBOX);
        t.AddItem("Static", "Horizontal", ids.horizontalLabel, 6, top + 10, 60, 10, SS_LEFT);
        // The height of a drop-down list includes its opened part, so 100 does not collide with
        // the next row 14 units below.
        t.AddItem("ComboBox", "", ids.group, 6, top + 20, 208, 100, list);
        t.AddItem("ComboBox", "", ids.system, 6, top + 34, 208, 100, list);
        t.AddItem("Edit", "", ids.info, 6, top + 48, 208, 20,
            WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL);
        t.AddItem("Static", "Vertical", ids.verticalLabel, 6, top + 70, 60, 10, SS_LEFT);
        t.AddItem("ComboBox", "", ids.vertical, 6, top + 78, 208, 100, list);
    }
    return t;
}

DialogTemplate MakePickerHandHeld()
{
    return MakePickerTemplate(CCoordSysPickerDlg::IDD);
}
DialogTemplate MakePickerDesktop()
{
    return MakePickerTemplate(CCoordSysPickerDlg::IDD_DESKTOP);
}
KW_REGISTER_DIALOG_TEMPLATE(MakePickerHandHeld);
KW_REGISTER_DIALOG_TEMPLATE(MakePickerDesktop);

} // namespace

IMPLEMENT_DYNAMIC(CCoordSysPickerDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCoordSysPickerDlg, CXGDialog)
ON_CBN_SELCHANGE(CCoordSysPickerDlg::IdGroup1, OnGroup1)
ON_CBN_SELCHANGE(CCoordSysPickerDlg::IdSystem1, OnSystem1)
ON_CBN_SELCHANGE(CCoordSysPickerDlg::IdVertical1, OnVertical1)
ON_CBN_SELCHANGE(CCoordSysPickerDlg::IdGroup2, OnGroup2)
ON_CBN_SELCHANGE(CCoordSysPickerDlg::IdSystem2, OnSystem2)
ON_CBN_SELCHANGE(CCoordSysPickerDlg::IdVertical2, OnVertical2)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCoordSysPickerDlg::CCoordSysPickerDlg(CWnd* parent)
    : CXGDialog(TemplateForLayout(IDD, IDD_DESKTOP), parent)
{
}

CCoordSysPickerDlg::~CCoordSysPickerDlg() = default;

// Must be called before DoModal, because OnInitDialog uses these names to preset the lists.
void CCoordSysPickerDlg::SetChoice(const char* key1, const char* vertical1, const char* key2, const char* vertical2)
{
    CopyName(m_sides[0].key, sizeof m_sides[0].key, key1);
    CopyName(m_sides[0].verticalName, sizeof m_sides[0].verticalName, vertical1);
    CopyName(m_sides[1].key, sizeof m_sides[1].key, key2);
    CopyName(m_sides[1].verticalName, sizeof m_sides[1].verticalName, vertical2);
}

// A pointer parameter carries no size, so the limits come from the members the names are copied
// from.
void CCoordSysPickerDlg::GetChoice(char* key1, char* vertical1, char* key2, char* vertical2) const
{
    CopyName(key1, sizeof m_sides[0].key, m_sides[0].key);
    CopyName(vertical1, sizeof m_sides[0].verticalName, m_sides[0].verticalName);
    CopyName(key2, sizeof m_sides[1].key, m_sides[1].key);
    CopyName(vertical2, sizeof m_sides[1].verticalName, m_sides[1].verticalName);
}

void CCoordSysPickerDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdInfo1, m_sides[0].info);
    DDX_Text(dx, IdInfo2, m_sides[1].info);
}

BOOL CCoordSysPickerDlg::OnInitDialog()
{
    SetCaption(LoadStr(22368, "Coordinate Systems"));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    CCoordSysConverter* converter = AppConverter();
    CWaitCursor wait;
    for (int s = 0; s < 2; ++s) {
        Side& side = m_sides[s];
        side.group.SubclassDlgItem(kSideIds[s].group, this);
        side.system.SubclassDlgItem(kSideIds[s].system, this);
        side.vertical.SubclassDlgItem(kSideIds[s].vertical, this);
        // The group is looked up from the stored key first, because ListGroups needs its
        // description and RefreshSide then works from the selection ListGroups leaves.
        converter->FindGroupOfSystem(side.key, side.groupDescription, 0);
        // Every group is offered here, the latitude/longitude one too.
        converter->ListGroups(&side.group, side.groupDescription, 0);
        // With no stored name the first entry is selected below, and OnVerticalChange copies its
        // text back, so that the name agrees with the list.
        converter->ListVerticalSystems(&side.vertical, side.verticalName);
        if (side.verticalName[0] == '\0')
            side.vertical.SetCurSel(0);
        // A stored geoid that is gone leaves no selection and no name.
        OnVerticalChange(s);
        RefreshSide(s);
    }
    return TRUE;
}

// Works down from the selected group to the system list, the key and the description. The key goes
// in as the wanted system and comes out as the one selected; if the list ends up without a
// selection, the old key stays and is the one described.
void CCoordSysPickerDlg::RefreshSide(int s)
{
    Side& side = m_sides[s];
    CCoordSysConverter* converter = AppConverter();
    const int groupItem = side.group.GetCurSel();
    // The converter knows a group by the item data, not by its row in the list; -1 means that no
    // group is selected.
    const int group = groupItem >= 0 ? static_cast<int>(side.group.GetItemData(groupItem)) : -1;
    converter->ListSystems(&side.system, group, side.key);
    const int systemItem = side.system.GetCurSel();
    if (systemItem >= 0)
        converter->GetSystemAt(group, static_cast<int>(side.system.GetItemData(systemItem)), side.key, nullptr);
    side.info = converter->DescribeSystem(side.key);
    // DoDataExchange runs only on UpdateData, so the box is written directly to keep it in step
    // with side.info.
    SetDlgItemText(kSideIds[s].info, side.info);
}

void CCoordSysPickerDlg::OnGroupChange(int s)
{
    CWaitCursor wait;
    RefreshSide(s);
}

// The list text itself serves as the key. Without a selection the text stays empty and clears the
// key, whereas RefreshSide would keep the old one.
void CCoordSysPickerDlg::OnSystemChange(int s)
{
    Side& side = m_sides[s];
    CString text;
    if (side.system.GetCurSel() >= 0)
        side.system.GetLBText(side.system.GetCurSel(), text);
    CopyName(side.key, sizeof side.key, text);
    side.info = AppConverter()->DescribeSystem(side.key);
    SetDlgItemText(kSideIds[s].info, side.info);
}

void CCoordSysPickerDlg::OnVerticalChange(int s)
{
    Side& side = m_sides[s];
    CString text;
    if (side.vertical.GetCurSel() >= 0)
        side.vertical.GetLBText(side.vertical.GetCurSel(), text);
    CopyName(side.verticalName, sizeof side.verticalName, text);
}

// The layout waits for a paint with m_rearrange set. LayOut invalidates the window, so the flag
// has to be cleared or every paint would cause another.
void CCoordSysPickerDlg::OnPaint()
{
    if (m_rearrange == 1) {
        LayOut();
        m_rearrange = 0;
    }
    Default();
}

void CCoordSysPickerDlg::LayOut()
{
    CRect body;
    GetClientRect(&body);
    ArrangeFrame(body);
    body.DeflateRect(2, 1);
    auto place = [this](UINT id, int x, int y, int width, int height) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(x, y, width, height);
    };
    // Side by side on a wide screen, one above the other on a narrow one.
    const bool sideBySide = body.Width() > body.Height();
    // A body 403 wide and 300 high gives two sides of (403 - 3) / 2 = 200, the second starting 203
    // to the right of the first.
    const int gap = 3;
    const int width = sideBySide ? (body.Width() - gap) / 2 : body.Width();
    const int height = sideBySide ? body.Height() : (body.Height() - gap) / 2;
    for (int s = 0; s < 2; ++s) {
        const SideIds& ids = kSideIds[s];
        const int x = body.left + (sideBySide ? s * (width + gap) : 0);
        const int top = body.top + (sideBySide ? 0 : s * (height + gap));
        const int inner = width - 8;
        place(ids.box, x, top, width, height);
        int y = top + 14;
        place(ids.horizontalLabel, x + 4, y, inner, 13);
        y += 13;
        m_sides[s].group.MoveWindowFullHeight(x + 4, y, inner, 20);
        y += 22;
        m_sides[s].system.MoveWindowFullHeight(x + 4, y, inner, 20);
        y += 22;
        // The vertical label (13), its list row (22) and a margin (4) are measured from the
        // bottom, and the description takes what is left. With a height of 200 it starts at 71 and
        // is 200 - 39 - 71 - 2 = 88 high; the label follows at 161 and the list at 174.
        const int bottomPart = 13 + 22 + 4;
        place(ids.info, x + 4, y, inner, top + height - bottomPart - y - 2);
        y = top + height - bottomPart;
        place(ids.verticalLabel, x + 4, y, inner, 13);
        m_sides[s].vertical.MoveWindowFullHeight(x + 4, y + 13, inner, 20);
    }
    Invalidate();
}
