/*
 * Shows the project's surface sets in a tree of sets, surfaces and display modes, and turns clicks
 * on the icons into mode changes. Item data ties the tree to the model: an element pointer for a
 * set, a surface pointer for a surface, an index into kModeOfItem for a mode. Refresh fills the
 * tree, UpdateIcons copies the surfaces' modes into the icons, and ApplyDisplayModes has the
 * surfaces update their display. The items hold plain pointers, so the tree must be reset when
 * listed surfaces are destroyed. The buttons lead to settings, volumes, and the import and saving
 * of surface files.
 */
#include "surfaces/CSurfaceManagerDlg.h"

#include "foundation/LoadStr.h"
#include "mapview/MapToolIcons.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/AtomicFileWriter.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceSettingsDlg.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "surfaces/lf_library.h"
#include "ui/FileBrowserDlg.h"

#include <algorithm>

namespace {

// The positions here only serve until the first Layout, which moves the tree and the buttons to
// fit the real window size.
DialogTemplate MakeSurfaceManagerDlgTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CSurfaceManagerDlg::IDD);
    t.cx = 160;
    t.cy = 150;
    // TVS_SHOWSELALWAYS keeps the selected surface marked while the focus is on a button, which
    // matters because the Save button acts on that selection.
    t.AddItem("SysTreeView32", "", CSurfaceManagerDlg::IdTree, 2, 22, 156, 100,
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "Settings", CSurfaceManagerDlg::IdSettings, 2, 128, 30, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Volumes", CSurfaceManagerDlg::IdVolumes, 34, 128, 30, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Load", CSurfaceManagerDlg::IdLoad, 66, 128, 30, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Save", CSurfaceManagerDlg::IdSave, 98, 128, 30, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSurfaceManagerDlgTemplate);

// The display mode a mode entry of the tree stands for (its item data).
constexpr uint32_t kModeOfItem[3] = { CSurface::kModeContours, CSurface::kModeWireframe, CSurface::kModeSolid };

// Gives 0 to 3. UpdateIcons reads 0 as off, 3 as on and anything between as partly on.
int ModesOn(const CSurface& surface)
{
    int on = 0;
    for (uint32_t mode : kModeOfItem)
        on += surface.IsModeOn(mode) ? 1 : 0;
    return on;
}

// The manager constructed last, or null. It lets the static ResetMadeTree reach the dialog without
// being handed a pointer.
CSurfaceManagerDlg* g_madeManager = nullptr;

} // namespace

BEGIN_MESSAGE_MAP(CSurfaceManagerDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CSurfaceManagerDlg::IdSettings, OnSettings)
ON_BN_CLICKED(CSurfaceManagerDlg::IdVolumes, OnVolumes)
ON_BN_CLICKED(CSurfaceManagerDlg::IdLoad, OnLoad)
ON_BN_CLICKED(CSurfaceManagerDlg::IdSave, OnSave)
ON_NOTIFY(NM_DBLCLK, CSurfaceManagerDlg::IdTree, OnTreeDblClick)
END_MESSAGE_MAP()

CSurfaceManagerDlg::CSurfaceManagerDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(28785, "Surface Manager"));
    SetHelpTopic("surface_sets.htm");
    SetButtonLayout(2);
    SetButton2(m_textClose, 0);
    SetCloseCommand(2589);
    g_madeManager = this;
}

CSurfaceManagerDlg::~CSurfaceManagerDlg()
{
    // A manager constructed later may have taken the pointer over, and it must then stay
    // registered.
    if (g_madeManager == this)
        g_madeManager = nullptr;
    // The window goes while the member tree and buttons still exist, since members are destroyed
    // only after this body.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSurfaceManagerDlg::OnInitDialog()
{
    // The base class runs first; the controls are then attached to the members by their template
    // ids.
    CXGDialog::OnInitDialog();
    m_tree.SubclassDlgItem(IdTree, this);
    const struct {
        CToolButton* button;
        UINT id;
        const char* tip;
    } buttons[] = {
        { &m_settingsButton, IdSettings, "Surface Settings" },
        { &m_volumesButton, IdVolumes, "Volume Calculations" },
        { &m_loadButton, IdLoad, "Load Surface File" },
        { &m_saveButton, IdSave, "Save Surface File" },
    };
    for (const auto& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, b.id, 0, b.tip, FALSE, FALSE, 0, FALSE);
    }
    MakeVisibilityImageList(m_images);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    // A window made anew lists nothing: the next refresh starts from empty.
    m_rebuild = 0;
    return TRUE;
}

// For code that has no dialog at hand. It does nothing when no manager exists.
void CSurfaceManagerDlg::ResetMadeTree()
{
    if (g_madeManager != nullptr)
        g_madeManager->ResetTree();
}

// Setting m_rebuild to 0 makes the next Refresh start from an empty tree, even if there is no tree
// window to clear now.
void CSurfaceManagerDlg::ResetTree()
{
    m_rebuild = 0;
    if (m_tree.GetSafeHwnd())
        m_tree.DeleteAllItems();
}

// ---- the tree ------------------------------------------------------------------------------

CSurfaceManagerDlg::ItemKind CSurfaceManagerDlg::KindOf(HTREEITEM item) const
{
    // The depth in the tree gives the kind: no parent is a set, one ancestor a surface, two or
    // more a mode. Code that reads item data relies on this to know whether it holds a pointer or
    // a mode index.
    if (item == nullptr)
        return kItemNone;
    HTREEITEM parent = m_tree.GetParentItem(item);
    if (parent == nullptr)
        return kItemSet;
    return m_tree.GetParentItem(parent) == nullptr ? kItemSurface : kItemMode;
}

void CSurfaceManagerDlg::AddSet(const CString& name, CLandXmlElement* element)
{
    // An element that is not a surface set is left out of the tree without a message.
    auto* set = dynamic_cast<CSurfaces*>(element);
    if (set == nullptr)
        return;
    HTREEITEM setItem = m_tree.InsertItem(name, kIconSet, kIconSet, TVI_ROOT, TVI_LAST);
    // The element pointer is stored rather than the cast one, because Refresh compares this value
    // with the collection's own pointer.
    m_tree.SetItemData(setItem, reinterpret_cast<DWORD_PTR>(element));
    // The order must match kModeOfItem, as the position is stored as the item's data: index 1 is
    // the wireframe text here and kModeWireframe there.
    static const struct {
        int id;
        const char* text;
    } modes[3] = { { 28786, "Contour Lines" }, { 28787, "TIN (Wireframe)" }, { 28788, "TIN (Solid face)" } };
    for (const auto& held : set->GetSurfaceMap()) {
        if (held.second == nullptr)
            continue;
        HTREEITEM surfaceItem = m_tree.InsertItem(held.first, kIconOff, kIconOff, setItem, TVI_LAST);
        m_tree.SetItemData(surfaceItem, reinterpret_cast<DWORD_PTR>(held.second));
        for (int mode = 0; mode < 3; ++mode) {
            HTREEITEM modeItem
                = m_tree.InsertItem(LoadStr(modes[mode].id, modes[mode].text), kIconOff, kIconOff, surfaceItem, TVI_LAST);
            m_tree.SetItemData(modeItem, static_cast<DWORD_PTR>(mode));
        }
    }
    m_tree.Expand(setItem, TVE_EXPAND);
}

// Adds the sets that the tree does not list yet and then brings the icons up to date. A set whose
// object is already listed is skipped, so its items keep their expansion and selection.
void CSurfaceManagerDlg::Refresh()
{
    if (!m_tree.GetSafeHwnd())
        return;
    if (m_rebuild == 0)
        m_tree.DeleteAllItems();
    // From here on refreshes add to the tree, until ResetTree or a new window sets this back to 0.
    m_rebuild = 1;
    if (CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection()) {
        for (const auto& entry : *sets) {
            HTREEITEM same = nullptr;
            bool held = false;
            // The object's address decides whether a set is listed; the name only finds a possible
            // predecessor. The walk goes on after a name match because a later item may still hold
            // the object, and the deletion waits until the walk is over so that it does not remove
            // the item being stepped from.
            for (HTREEITEM item = m_tree.GetRootItem(); item != nullptr; item = m_tree.GetNextSiblingItem(item)) {
                if (m_tree.GetItemData(item) == reinterpret_cast<DWORD_PTR>(entry.second)) {
                    held = true;
                    break;
                }
                if (m_tree.GetItemText(item) == entry.first)
                    same = item;
            }
            if (held)
                continue;
            // A set of that name that is another object now: listed anew.
            if (same != nullptr)
                m_tree.DeleteItem(same);
            AddSet(entry.first, entry.second);
        }
    }
    UpdateIcons();
    // The redraw below paints at once, and OnPaint sees this flag and runs Layout first.
    m_layoutPending = 1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Gives -1 for a null item or when the tree cannot supply the image.
int CSurfaceManagerDlg::GetItemIcon(HTREEITEM item) const
{
    int image = 0, selected = 0;
    if (item == nullptr || !m_tree.GetItemImage(item, image, selected))
        return -1;
    return image;
}

// Reads the modes from the surfaces and never changes them, so it can run after any mode change.
// Items are neither added nor removed.
void CSurfaceManagerDlg::UpdateIcons()
{
    for (HTREEITEM setItem = m_tree.GetRootItem(); setItem != nullptr; setItem = m_tree.GetNextSiblingItem(setItem)) {
        m_tree.SetItemImage(setItem, kIconSet, kIconSet);
        for (HTREEITEM surfaceItem = m_tree.GetChildItem(setItem); surfaceItem != nullptr;
             surfaceItem = m_tree.GetNextSiblingItem(surfaceItem)) {
            auto* surface = reinterpret_cast<CSurface*>(m_tree.GetItemData(surfaceItem));
            const int on = surface != nullptr ? ModesOn(*surface) : 0;
            // With contours alone on, the count is 1 and the surface gets the partly icon; with
            // all three on it gets the on icon.
            const int icon = on == 0 ? kIconOff : on == 3 ? kIconOn : kIconPartly;
            m_tree.SetItemImage(surfaceItem, icon, icon);
            for (HTREEITEM modeItem = m_tree.GetChildItem(surfaceItem); modeItem != nullptr;
                 modeItem = m_tree.GetNextSiblingItem(modeItem)) {
                const DWORD_PTR mode = m_tree.GetItemData(modeItem);
                // The range test must come before the lookup, since the item data is used as an
                // index into a table of three.
                const bool shown = surface != nullptr && mode < 3 && surface->IsModeOn(kModeOfItem[mode]);
                m_tree.SetItemImage(modeItem, shown ? kIconOn : kIconOff, shown ? kIconOn : kIconOff);
            }
        }
    }
}

// Compares addresses only and does not read the surface. Null comes back when the window is
// missing or the surface is not listed.
HTREEITEM CSurfaceManagerDlg::FindSurfaceItem(const CSurface* surface) const
{
    if (!m_tree.GetSafeHwnd())
        return nullptr;
    for (HTREEITEM setItem = m_tree.GetRootItem(); setItem != nullptr; setItem = m_tree.GetNextSiblingItem(setItem))
        for (HTREEITEM item = m_tree.GetChildItem(setItem); item != nullptr; item = m_tree.GetNextSiblingItem(item))
            if (m_tree.GetItemData(item) == reinterpret_cast<DWORD_PTR>(surface))
                return item;
    return nullptr;
}

HTREEITEM CSurfaceManagerDlg::FindModeItem(const CSurface* surface, int mode) const
{
    HTREEITEM item = FindSurfaceItem(surface);
    // A surface that was not found leaves the loop without a pass, so the result is null.
    for (item = item != nullptr ? m_tree.GetChildItem(item) : nullptr; item != nullptr;
         item = m_tree.GetNextSiblingItem(item))
        if (m_tree.GetItemData(item) == static_cast<DWORD_PTR>(mode))
            return item;
    return nullptr;
}

// Changes the modes first, then has the surfaces update their display, then redraws the icons from
// the resulting state. False means that the item had no usable surface or mode, and nothing was
// changed.
bool CSurfaceManagerDlg::ClickIcon(HTREEITEM item)
{
    switch (KindOf(item)) {
    case kItemSurface: {
        auto* surface = reinterpret_cast<CSurface*>(m_tree.GetItemData(item));
        if (surface == nullptr)
            return false;
        // A surface with any mode on is switched off entirely, and only one with none on gets all
        // three. With contours alone on, the first click clears everything and the second turns on
        // contours, wireframe and solid.
        const bool on = ModesOn(*surface) == 0;
        for (uint32_t mode : kModeOfItem)
            surface->SetMode(mode, on);
        break;
    }
    case kItemMode: {
        auto* surface = reinterpret_cast<CSurface*>(m_tree.GetItemData(m_tree.GetParentItem(item)));
        const DWORD_PTR mode = m_tree.GetItemData(item);
        if (surface == nullptr || mode >= 3)
            return false;
        surface->SetMode(kModeOfItem[mode], !surface->IsModeOn(kModeOfItem[mode]));
        break;
    }
    // A set has no modes of its own, so a click on its icon changes none, but the display and the
    // icons are still updated.
    default:
        break;
    }
    ApplyDisplayModes(0);
    UpdateIcons();
    return true;
}

BOOL CSurfaceManagerDlg::PreTranslateMessage(MSG* msg)
{
    // The message must be meant for the tree itself, because its coordinates are relative to the
    // window that receives it and HitTest expects the tree's.
    if (msg->message == WM_LBUTTONDOWN && m_tree.GetSafeHwnd() != nullptr && msg->hwnd == m_tree.GetSafeHwnd()) {
        UINT flags = 0;
        const CPoint point(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        HTREEITEM item = m_tree.HitTest(point, &flags);
        if (item != nullptr && (flags & TVHT_ONITEMICON) != 0) {
            ClickIcon(item);
            // TRUE stops the message here, so a click on an icon toggles modes without the tree
            // also selecting the item.
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(msg);
}

// Works on the selection and asks for it with 0, so a double click on a set or on a surface that
// is not loaded does nothing and shows no message. The zero result leaves the tree its default
// handling of the double click.
void CSurfaceManagerDlg::OnTreeDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CSurface* surface = GetSelectedSurface(0);
    if (surface == nullptr)
        return;
    CReportViewerDlg viewer(this);
    viewer.Run(LoadStr(28789, "Surface Information"), surface->GetInformationReport(), 0);
}

// ---- surfaces and modes ----------------------------------------------------------------------

void CSurfaceManagerDlg::ApplyDisplayModes(int force)
{
    CWaitCursor wait;
    CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection();
    if (sets == nullptr)
        return;
    // Goes over all surfaces in the document, not just the one that was clicked. A surface that
    // fails gets its own message and the rest are still updated.
    for (const auto& entry : *sets) {
        auto* set = dynamic_cast<CSurfaces*>(entry.second);
        if (set == nullptr)
            continue;
        for (const auto& held : set->GetSurfaceMap())
            if (held.second != nullptr && held.second->UpdateDisplay(force) == 0)
                ShowMessage(LoadStr(28790, "Unable to load surface."));
    }
}

// A selected mode item counts as its surface. The result is null unless that surface is loaded;
// `require` 1 tells the user why, other values keep quiet.
CSurface* CSurfaceManagerDlg::GetSelectedSurface(int require)
{
    HTREEITEM item = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
    CSurface* surface = nullptr;
    switch (KindOf(item)) {
    case kItemSurface: surface = reinterpret_cast<CSurface*>(m_tree.GetItemData(item)); break;
    case kItemMode: surface = reinterpret_cast<CSurface*>(m_tree.GetItemData(m_tree.GetParentItem(item))); break;
    default: break;
    }
    if (surface == nullptr) {
        if (require == 1)
            ShowMessage(LoadStr(28792, "A surface must be selected prior to performing this function."));
        return nullptr;
    }
    if (surface->IsLoaded() == 0) {
        if (require == 1)
            ShowMessage(LoadStr(28791, "The surface must be visible prior to performing this function."));
        return nullptr;
    }
    return surface;
}

// Visible means that at least one display mode is on; whether the data is loaded is a separate
// question, which FillSurfaceList asks through IsLoaded.
bool CSurfaceManagerDlg::IsSurfaceVisible(const CSurface& surface)
{
    return ModesOn(surface) > 0;
}

// Lists the surfaces that have a mode on and, with `loadedOnly`, are loaded as well. Each entry
// carries its surface pointer, so the list must be refilled when surfaces are destroyed.
void CSurfaceManagerDlg::FillSurfaceList(CComboBox& list, bool loadedOnly)
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    list.ResetContent();
    CKestrelwickApp* app = GetApp();
    CSurface* current = app != nullptr ? app->GetCurrentSurface() : nullptr;
    // The first entry is selected when the application's current surface is missing from the list.
    int select = 0;
    if (CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection()) {
        for (const auto& entry : *sets) {
            auto* set = dynamic_cast<CSurfaces*>(entry.second);
            if (set == nullptr)
                continue;
            for (const auto& held : set->GetSurfaceMap()) {
                CSurface* surface = held.second;
                if (surface == nullptr || !IsSurfaceVisible(*surface) || (loadedOnly && surface->IsLoaded() == 0))
                    continue;
                const int index = list.AddString(surface->GetName());
                list.SetItemDataPtr(index, surface);
                if (surface == current)
                    select = index;
            }
        }
    }
    const int count = list.GetCount();
    if (count > 0)
        list.SetCurSel(select);
    // An empty list is disabled, and a later fill that finds surfaces enables it again.
    list.EnableWindow(count > 0);
}

void CSurfaceManagerDlg::FillSurfaceCombo(CComboBox& list)
{
    FillSurfaceList(list, true);
}

// ---- the buttons ---------------------------------------------------------------------------

void CSurfaceManagerDlg::ShowMessage(const CString& text)
{
    CMessageDlg box(GetCaption(), this);
    box.ShowOk(text);
}

void CSurfaceManagerDlg::OnSettings()
{
    CSurfaceSettingsDlg settings(this);
    // Passes 1 to force the update, unlike a click on an icon, which passes 0: the settings may
    // have changed while the modes stayed the same.
    if (settings.DoModal() == IDOK)
        ApplyDisplayModes(1);
}

void CSurfaceManagerDlg::OnVolumes()
{
    CKestrelwickApp* app = GetApp();
    CVolumeCalcDlg* volumes = app != nullptr ? app->GetVolumeCalcDlg() : nullptr;
    // Without a volumes dialog the manager stays open; otherwise it is hidden once the other one
    // is up and its surfaces are refreshed.
    if (volumes == nullptr)
        return;
    volumes->ShowModeless(1);
    volumes->RefreshSurfaces();
    HideModeless();
}

void CSurfaceManagerDlg::OnLoad()
{
    CFileBrowserDlg browser(this);
    browser.SetCaption(LoadStr(22004, "Import LFB File"));
    browser.SetMode(CFileBrowserDlg::FBM_OPEN);
    browser.SetFilter("*.lfb");
    if (CKestrelwickApp* app = GetApp())
        browser.SetFolder(app->GetDataPath());
    if (browser.DoModal() != IDOK)
        return;
    CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection();
    // The tree is refreshed only if the import gave a result; cancelling the browser or having no
    // collection leaves it as it is.
    if (sets != nullptr && CSurfaces::ImportSurfaceFile(sets, browser.GetPath()) != nullptr)
        Refresh();
}

void CSurfaceManagerDlg::OnSave()
{
    // Only a loaded surface can be saved, and with 1 the user is told if none is selected or the
    // selected one is not loaded.
    CSurface* surface = GetSelectedSurface(1);
    if (surface == nullptr)
        return;
    CString prompt;
    prompt.Format(LoadFormatStr(28793,
                      "Enter a new name for the surface '%s' to be saved. Note that duplicate surface names cannot "
                      "be used per session."),
        static_cast<const char*>(surface->GetName()));
    CMessageDlg ask(GetCaption(), this);
    // The library keeps at most 31 characters of a stored name.
    if (ask.AskText(prompt, CString(), 31) != 1)
        return;
    const CString stored = ask.GetEnteredText();
    // A name the surface file cannot hold is refused before anything is
    // chosen or written (the library says why); none keeps the surface's
    // own name.
    if (!stored.IsEmpty() && lf_check_surface_name(stored) == 0)
        return;
    CFileBrowserDlg browser(this);
    browser.SetCaption(GetCaption());
    browser.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    browser.SetFilter("*.lfb");
    if (CKestrelwickApp* app = GetApp())
        browser.SetFolder(app->GetProjectFolder());
    if (browser.DoModal() != IDOK)
        return;
    // The library finds the surface by its library name, while the prompt above shows GetName. Any
    // result other than 1 counts as a failed write.
    if (lf_write_lfb(surface->GetLibraryName(), browser.GetPath(), stored) != 1) {
        ShowMessage("The surface file " + UnsavedFileText(browser.GetPath()));
        return;
    }
    browser.ShowSavedMessage();
}

// ---- layout and closing --------------------------------------------------------------------

void CSurfaceManagerDlg::OnPaint()
{
    // The layout must come before the base class paints, so that the frame and controls are drawn
    // at their new places.
    if (m_layoutPending != 0 || IsArrangeRequested())
        Layout();
    CXGDialog::OnPaint();
}

void CSurfaceManagerDlg::Layout()
{
    if (!m_tree.GetSafeHwnd())
        return;
    m_layoutPending = 0;
    CRect client;
    GetClientRect(&client);
    // Copied before ArrangeFrame is handed `client`, because the button row is measured against
    // the full client area.
    const CRect whole = client;
    ArrangeFrame(client);
    m_rearrange = 0;
    m_tree.MoveWindow(client.left + 1, client.top + 1, std::max(client.Width() - 2, 1),
        std::max(client.Height() - 2, 1));
    // The four buttons side by side at the bottom, the framework's own
    // button taking the rest of the row.
    const int width = std::max(std::min(whole.Width() / 5 - 1, 100), 1);
    const int top = client.bottom + 1;
    const int height = std::max(whole.bottom - top - 1, 1);
    int x = whole.left + 1;
    for (CToolButton* button : { &m_settingsButton, &m_volumesButton, &m_loadButton, &m_saveButton }) {
        button->MoveWindow(x, top, width, height);
        x += width + 1;
    }
    // Both framework buttons would get the same place, so this counts on at most one of them being
    // visible.
    for (CToolButton* own : { GetButton1(), GetButton2() })
        if (own != nullptr && own->GetSafeHwnd() && own->IsWindowVisible())
            own->MoveWindow(x, top, std::max(whole.right - 1 - x, 1), height);
}

void CSurfaceManagerDlg::OnCancel()
{
    // A combo box waiting for this dialog is refilled with the surfaces now visible and loaded.
    // The pointer is then dropped, so a later close does not touch that box again.
    if (m_surfaceCombo != nullptr) {
        FillSurfaceCombo(*m_surfaceCombo);
        m_surfaceCombo = nullptr;
    }
    CXGDialog::OnCancel();
}
