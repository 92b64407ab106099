/*
 * Lists parcel collections and, under the expanded ones, their parcels in a two-column grid.
 * FillList rebuilds the grid from the collections, and each row carries a pointer to its element,
 * which OnGridClick uses to decide what was hit. Column 0 switches the visibility of a collection
 * or makes a parcel current; column 1 expands a collection or selects a parcel for the buttons.
 * The selected and the current parcel are separate pointers to objects this dialog does not own,
 * so FillList first drops those no longer in the collections.
 */
#include "records/CParcelManagerDlg.h"

#include "records/FigureToolIcons.h"

#include "foundation/LoadStr.h"
#include "model/CCgPoints.h"
#include "model/CParcel.h"
#include "model/CParcels.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CCoordGeom.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <algorithm>

namespace {

DialogTemplate MakeParcelManagerTemplate()
{
    DialogTemplate t;
    t.id = CParcelManagerDlg::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem(GRIDCTRL_CLASSNAME, "", CParcelManagerDlg::IDC_GRID, 1, 12, 158, 80, WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "Store", CParcelManagerDlg::IDC_COORDINATE, 1, 100, 50, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Stake", CParcelManagerDlg::IDC_STAKEOUT, 53, 100, 50, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeParcelManagerTemplate);

// Calls visit(name, collection) for each parcel collection, in map order.
template <class Visit> void ForEachCollection(CParcelsCollection* root, Visit visit)
{
    if (root == nullptr)
        return;
    // GetNextAssoc moves the position on before the visit. A visitor may change the elements but
    // must not add or remove map entries during the walk.
    POSITION position = root->GetStartPosition();
    while (position != nullptr) {
        CString name;
        CParcels* parcels = nullptr;
        root->GetNextAssoc(position, name, parcels);
        if (parcels != nullptr)
            visit(name, parcels);
    }
}

// Calls visit(name, parcel) for each parcel of a collection, in map order.
template <class Visit> void ForEachParcel(CParcels* parcels, Visit visit)
{
    CParcels::ParcelMap& map = parcels->GetParcelMap();
    POSITION position = map.GetStartPosition();
    while (position != nullptr) {
        CString name;
        CParcel* parcel = nullptr;
        map.GetNextAssoc(position, name, parcel);
        visit(name, parcel);
    }
}

// The two row colours; white is also the mask colour of the image list, so white icon pixels let
// the tint show through.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTint = RGB(245, 245, 255);

} // namespace

BEGIN_MESSAGE_MAP(CParcelManagerDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CParcelManagerDlg::CParcelManagerDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // The icons are registered before the image list is created from the row bitmap.
    SetBodyWindow(&m_grid);
    CCgPoints::RegisterRowIcons();
    RegisterFigureToolIcons();
    m_images.Create(CCgPoints::kRowIconBitmap, CCgPoints::kRowIconWidth, 0, kWhite);
}

CParcelManagerDlg::~CParcelManagerDlg() = default;

void CParcelManagerDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

BOOL CParcelManagerDlg::OnInitDialog()
{
    // Allows FillList one automatic expansion each time the dialog opens.
    m_expandOnce = 1;
    SetCaption(LoadStr(23658, "Parcels Manager"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetHelpTopic("Parcels_(XML).htm");
    CXGDialog::OnInitDialog();
    m_coordinate.SubclassDlgItem(IDC_COORDINATE, this);
    m_stakeout.SubclassDlgItem(IDC_STAKEOUT, this);
    m_coordinate.Configure(this, IDC_COORDINATE, 605, LoadStr(23660, "Coordinate Parcel to Project Database"),
        FALSE, TRUE, 12, FALSE);
    m_stakeout.Configure(
        this, IDC_STAKEOUT, 637, LoadStr(23661, "Stakeout Parcel Boundary"), FALSE, TRUE, 12, FALSE);
    EnableButtons(m_selectedParcel != nullptr);
    FillList();
    return FALSE;
}

// Does nothing for a button that is not attached yet.
void CParcelManagerDlg::EnableButtons(bool enable)
{
    if (m_coordinate.GetSafeHwnd())
        m_coordinate.EnableWindow(enable ? TRUE : FALSE);
    if (m_stakeout.GetSafeHwnd())
        m_stakeout.EnableWindow(enable ? TRUE : FALSE);
}

// Compares addresses without following the remembered pointers, since the parcels behind them may
// have been deleted. With no collection at all, both are cleared.
void CParcelManagerDlg::DropVanishedParcels()
{
    bool selectedFound = false;
    bool currentFound = false;
    ForEachCollection(m_collection, [&](const CString&, CParcels* parcels) {
        ForEachParcel(parcels, [&](const CString&, CParcel* parcel) {
            selectedFound = selectedFound || parcel == m_selectedParcel;
            currentFound = currentFound || parcel == m_currentParcel;
        });
    });
    if (!selectedFound)
        m_selectedParcel = nullptr;
    if (!currentFound)
        m_currentParcel = nullptr;
}

void CParcelManagerDlg::FillList()
{
    DropVanishedParcels();
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    // Drawing is off while rows are removed and inserted; the SetRedraw near the end turns it on
    // again.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetColumnCount(2);
    m_grid.SetColumnWidth(0, 24);
    m_grid.SetImageList(&m_images);

    const int collections = m_collection != nullptr ? m_collection->GetCount() : 0;
    ForEachCollection(m_collection, [&](const CString& name, CParcels* parcels) {
        // A lone collection is opened on the first fill. The flag is then used up, so when the
        // user collapses the collection, the refill after that click does not open it again.
        if (collections == 1 && m_expandOnce != 0) {
            parcels->expanded = true;
            m_expandOnce = 0;
        }
        const int row = m_grid.InsertRow(nullptr);
        m_grid.SetItemText(row, 1, name);
        m_grid.SetItemImage(row, 0, parcels->IsVisible() ? ImageOn : ImageOff);
        m_grid.SetItemImage(row, 1, parcels->expanded ? ImageExpanded : ImageCollapsed);
        // The pointer is converted to the base class before it becomes a number, because
        // OnGridClick turns the number back into exactly that type. Storing the derived pointer
        // could give a wrong address where the base is not at the start of the object.
        m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(static_cast<CLandXmlElement*>(parcels)));
        if (!parcels->expanded)
            return;
        // A parcel that is the only one in the only collection is selected without a click.
        const bool sole = collections == 1 && parcels->GetParcelMap().GetCount() == 1;
        ForEachParcel(parcels, [&](const CString& parcelName, CParcel* parcel) {
            const int parcelRow = m_grid.InsertRow(nullptr);
            m_grid.SetItemText(parcelRow, 1, parcelName);
            m_grid.SetItemImage(parcelRow, 1, ImageParcel);
            m_grid.SetItemData(parcelRow, 0, reinterpret_cast<LPARAM>(static_cast<CLandXmlElement*>(parcel)));
            // Listing a parcel also writes its current flag: set on m_currentParcel, cleared on
            // the others listed.
            if (parcel == m_currentParcel) {
                m_grid.SetItemImage(parcelRow, 0, ImageOn);
                parcel->SetCurrent();
            } else {
                m_grid.SetItemImage(parcelRow, 0, ImageOff);
                parcel->SetFlags(parcel->GetFlags() & ~CLandXmlElement::kCurrent);
            }
            if (sole)
                m_selectedParcel = parcel;
        });
    });
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        m_grid.SetRowHeight(row, 18);
        for (int col = 0; col < 2; ++col)
            m_grid.SetItemBkColour(row, col, row % 2 == 0 ? kWhite : kTint);
    }
    // The name column takes the rest of the grid's width.
    CRect client;
    m_grid.GetClientRect(&client);
    // A grid 236 wide leaves 236 - 24 = 212 for the names; a very narrow one still gets 40.
    m_grid.SetColumnWidth(1, std::max(client.Width() - m_grid.GetColumnWidth(0), 40));
    m_grid.SetRedraw(TRUE, TRUE);
    m_grid.Invalidate();
}

void CParcelManagerDlg::OnGridClick(int row, int column)
{
    // The former selection ends with any click. A click on a parcel's name sets it anew, and
    // FillList may do so for a sole parcel.
    m_selectedParcel = nullptr;
    if (row < 0 || row >= m_grid.GetRowCount() || column < 0 || column > 1)
        return;
    auto* element = reinterpret_cast<CLandXmlElement*>(m_grid.GetItemData(row, 0));
    if (element == nullptr)
        return;
    // The stored base pointer does not tell the kind of row; at most one of these casts is
    // expected to succeed, and the branches below follow it.
    auto* parcels = dynamic_cast<CParcels*>(element);
    auto* parcel = dynamic_cast<CParcel*>(element);
    if (column == 1) {
        if (parcels != nullptr) {
            parcels->expanded = !parcels->expanded;
            FillList();
            // Evaluated after the refill, which may have selected a sole parcel or dropped a
            // vanished one.
            EnableButtons(m_selectedParcel != nullptr);
        } else if (parcel != nullptr) {
            m_selectedParcel = parcel;
            EnableButtons(true);
        }
        return;
    }
    if (parcel != nullptr) {
        // Clicking the current parcel again leaves no parcel current.
        m_currentParcel = parcel == m_currentParcel ? nullptr : parcel;
    } else if (parcels != nullptr) {
        if (parcels->IsVisible())
            parcels->ToggleVisible();
        else
            parcels->SetVisible();
    }
    FillList();
    // The map shows the change; it is redrawn once the map view is part of
    // the program.
}

void CParcelManagerDlg::OnCoordinate()
{
    if (m_selectedParcel == nullptr)
        return;
    CMessageDlg box(LoadStr(23662, "Coordinate Parcel Data"), this);
    const int pointsOnly = box.AskYesNo(LoadStr(23663, "Coordinate Points Only?"));
    // The cast yields null when the parcel has no geometry or one of another class, and then
    // nothing is stored. The answer to the question goes to StoreAsFigure unchanged.
    if (auto* geometry = dynamic_cast<CCoordGeom*>(m_selectedParcel->GetCoordGeom()))
        geometry->StoreAsFigure(pointsOnly);
}

void CParcelManagerDlg::OnStakeout()
{
    // Staking a parcel boundary is not offered; the button stays for the
    // layout the crews know.
}

BOOL CParcelManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_COORDINATE: OnCoordinate(); return TRUE;
        case IDC_STAKEOUT: OnStakeout(); return TRUE;
        default: break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

BOOL CParcelManagerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The sender and code are checked before the cast below, because lParam points to an
    // NM_GRIDVIEW only for the grid's own notifications.
    if (header != nullptr && wParam == IDC_GRID && header->code == NM_CLICK) {
        const auto* click = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        OnGridClick(click->iRow, click->iColumn);
        return TRUE;
    }
    return CXGDialog::OnNotify(wParam, lParam, result);
}

void CParcelManagerDlg::OnPaint()
{
    if (IsArrangeRequested() && m_coordinate.GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        // Splits the bottom row in three. For a client area 240 wide starting at 0, width is 79:
        // Store starts at 1 and Stake at 81, one pixel after Store ends. The row is 32 high and
        // starts 33 above the bottom, leaving one pixel below.
        const int width = client.Width() / 3 - 1;
        const int y = client.bottom - 33;
        m_coordinate.MoveWindow(client.left + 1, y, width, 32, TRUE);
        m_stakeout.MoveWindow(client.left + 2 + width, y, width, 32, TRUE);
        ArrangeFrame(client);
        // The Close button takes the last third of the bottom row.
        if (CToolButton* close = GetButton2()) {
            const int x = client.left + 3 + 2 * width;
            close->MoveWindow(x, y, client.right - 1 - x, 32, TRUE);
            CKestrelwickApp* app = GetApp();
            // Without an application the layout counts as landscape, so the Close button keeps its
            // text; in portrait the text is removed.
            const bool landscape = app == nullptr || app->IsDesktopLayout() || app->IsLandscape();
            if (!landscape)
                close->SetWindowText("");
        }
        m_grid.MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 4, TRUE);
        CRect grid;
        m_grid.GetClientRect(&grid);
        // The grid has just changed size, so the name column is fitted again by the rule used in
        // FillList.
        m_grid.SetColumnWidth(1, std::max(grid.Width() - m_grid.GetColumnWidth(0), 40));
        // Marks the layout as done; later paints go straight to the base class until a new
        // arrangement is requested.
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}
