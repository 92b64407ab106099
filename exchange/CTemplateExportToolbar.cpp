/*
 * Lets the user gather points and figures from the map into a CPointTemplate that only refers to
 * them, and save that template as a ".tpl" file. Start empties the selection and registers the bar
 * as the frame's pick listener; from then on picks arrive in OnNotify, which appends them, redraws
 * the preview and refreshes the buttons. The selection method doubles as the pick mode, so a new
 * choice in the combo registers the listener again. A successful save and Cancel end alike: the
 * picking stops and the frame is asked to hide the bar. m_open gates the picks, and m_prepared
 * keeps the control setup to one run.
 */
#include "exchange/CTemplateExportToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "exchange/CPointTemplate.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "records/CFigureDatabase.h"
#include "records/FigureToolIcons.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"

#include <algorithm>
#include <mutex>

IMPLEMENT_DYNCREATE(CTemplateExportToolbar, CXGToolbar)

namespace {

// The import tool bar uses the same sketch name, so a Redraw of either bar clears what the other
// drew. The tool-bar mode tested in Redraw decides which of them may draw.
constexpr const char* kExportTemplateSketch = "templatetoolbar";

// Sizes here are dialog units and give only the starting layout; Layout later moves the controls
// in pixels. The combo's height of 60 covers its dropped list, not just the closed box.
DialogTemplate MakeTemplateExportToolbarTemplate()
{
    using T = CTemplateExportToolbar;
    DialogTemplate t;
    t.id = T::IDD;
    t.cx = 200;
    // As high as the coding bar it takes the place of.
    t.cy = 40;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Selection Method", T::IDC_METHOD_LABEL, 2, 3, 52, 9, SS_LEFT);
    t.AddItem("ComboBox", "", T::IDC_METHOD, 56, 1, 94, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Button", "Save", T::IDC_SAVE, 152, 1, 46, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Clear Selection", T::IDC_CLEAR, 56, 21, 94, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Cancel", T::IDC_CANCEL, 152, 21, 46, 14, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplateExportToolbarTemplate);

// A figure of the project's figures database (a drawing layer's passing
// figure is not one: it goes away with the next pick).
bool IsExportableProjectFigure(CFigureDatabase* figures, const FigureRecord* figure)
{
    if (figures == nullptr || figure == nullptr)
        return false;
    // The lock is held for the whole walk, so the list cannot change under it. The candidate is
    // compared by address only and is not read here. A null database or figure has already
    // answered false.
    std::lock_guard<std::recursive_mutex> lock(figures->GetLock());
    for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
        if (f == figure)
            return true;
    return false;
}

} // namespace

BEGIN_MESSAGE_MAP(CTemplateExportToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CTemplateExportToolbar::IDC_SAVE, OnUpdateNeedsEntries)
ON_UPDATE_COMMAND_UI(CTemplateExportToolbar::IDC_CLEAR, OnUpdateNeedsEntries)
ON_UPDATE_COMMAND_UI(CTemplateExportToolbar::IDC_CANCEL, OnUpdateCancel)
END_MESSAGE_MAP()

CTemplateExportToolbar::CTemplateExportToolbar() : CLandXmlElement(nullptr)
{
    RegisterFigureToolIcons();
}

// The frame may still hold this bar as its listener; it is taken out here so that no pick is
// delivered to a destroyed object. Another tool's listener is left alone.
CTemplateExportToolbar::~CTemplateExportToolbar()
{
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetPickListener() == this)
        frame->SetPickListener(1, nullptr);
}

void CTemplateExportToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Control(dx, IDC_METHOD_LABEL, m_methodLabel);
    DDX_Control(dx, IDC_METHOD, m_methodList);
}

// Runs its body once, and only when the window exists; before that it returns and a later Start
// tries again. UpdateData attaches the label and the combo through DoDataExchange, while the three
// buttons are not listed there and are subclassed in the loop.
void CTemplateExportToolbar::PrepareControls()
{
    if (m_prepared != 0 || GetSafeHwnd() == nullptr)
        return;
    UpdateData(FALSE);
    struct {
        CToolButton* button;
        UINT id;
        UINT icon;
        UINT textId;
        const char* text;
    } const buttons[] = {
        { &m_clearButton, IDC_CLEAR, 0, 0, "Clear Selection" },
        { &m_saveButton, IDC_SAVE, 559, 0, "Save" },
        { &m_cancelButton, IDC_CANCEL, 593, 0, "Cancel" },
    };
    for (const auto& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, b.id, b.icon, "", FALSE, FALSE, 0, FALSE);
        // Clear Selection has icon 0, which means text only, so no icon is set for it.
        if (b.icon != 0)
            b.button->SetIconId(b.icon);
        b.button->SetWindowText(LoadStr(b.textId, b.text));
    }
    m_methodList.ResetContent();
    m_methodList.AddItem(LoadStr(21047, "Window All"), WindowAll);
    m_methodList.AddItem(LoadStr(21048, "Window Pnts"), WindowPoints);
    m_methodList.AddItem(LoadStr(21049, "Single All"), SingleAll);
    m_methodList.AddItem(LoadStr(21050, "Single Pnts"), SinglePoints);
    m_methodList.SelectValue(WindowAll, 1);
    m_keyboardHandling = 1;
    m_escapeCommand = IDC_CANCEL;
    m_prepared = 1;
}

// Picks are set up before the old selection is dropped, and the preview is drawn last, so it
// starts empty. Close leaves the template filled, which is why the clearing has to happen here at
// each opening.
void CTemplateExportToolbar::Start()
{
    PrepareControls();
    m_open = 1;
    m_rearrange = 1;
    if (!m_template)
        m_template = std::make_unique<CPointTemplate>(0);
    ApplySelectionMethod();
    m_template->Clear();
    Redraw(0);
    UpdateButtons();
}

// m_open goes to 0 first, so a pick that still arrives is ignored by OnNotify. The template object
// is kept for the next Start.
void CTemplateExportToolbar::Close(int)
{
    m_open = 0;
    Redraw(1);
}

void CTemplateExportToolbar::ApplySelectionMethod()
{
    if (m_methodList.GetSafeHwnd() != nullptr) {
        // Only the four known values are taken over; with anything else, such as no selection, the
        // last method stays in force. The entries collected so far are kept when the method
        // changes.
        const int value = m_methodList.GetSelectedValue();
        if (value == WindowAll || value == WindowPoints || value == SingleAll || value == SinglePoints)
            m_method = value;
    }
    cogotool::SetMapMessage(LoadStr(21045, "Select Template Objects").c_str());
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(m_method, this);
}

void CTemplateExportToolbar::EndPick()
{
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

void CTemplateExportToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM word2)
{
    // The frame keeps its listener after the bar closes; a closed bar
    // collects nothing.
    if (code != CMainFrame::PickNoticeCode || m_open == 0 || !m_template)
        return;
    // word2 tells what the object pointer really is, so the cast in each case must fit its kind.
    // Objects that are turned down return at once, since the button states cannot have changed.
    switch (static_cast<int>(word2)) {
    case 2: {
        // The void pointer is first cast back to CLandXmlElement, the base it must have been
        // passed as, and only then narrowed with dynamic_cast. Casting it straight to CCgPoint
        // would be wrong if that base did not start at the same address.
        auto* point = object != nullptr ? dynamic_cast<CCgPoint*>(static_cast<CLandXmlElement*>(object)) : nullptr;
        if (point == nullptr)
            return;
        // The same object serves as point and working copy, because an export never moves
        // anything. A point picked twice is entered once.
        m_template->AddPoint(point, point, 0);
        // Single picks show at once. A window can deliver many picks, so its methods wait for the
        // closing notice, kind 9, and redraw once.
        if (m_method == SingleAll || m_method == SinglePoints)
            Redraw(0);
        break;
    }
    case 3: {
        auto* node = static_cast<FigureNode*>(object);
        FigureRecord* figure = node != nullptr ? node->figure : nullptr;
        if (!IsExportableProjectFigure(GetAppFigureDatabase(), figure))
            return;
        // The figure's points come with it; a node whose point is no longer
        // stored is saved without one.
        if (CUnitsSettings* units = GetAppUnitsSettings()) {
            for (const FigureNode* n = figure->first_node; n != nullptr; n = n->next) {
                CCgPoint* point = nullptr;
                // The ID is a fixed-size array that may be filled to its last byte, so strnlen
                // stops at the array's size where strlen could read past it.
                const CString id(n->point.id, static_cast<int>(strnlen(n->point.id, sizeof n->point.id)));
                if (units->LookupPoint(id, &point, 0) && point != nullptr)
                    m_template->AddPoint(point, point, 0);
            }
        }
        // The nodes' points were added first and duplicates are dropped by AddPoint: two figures
        // that share a corner bring that point in once.
        m_template->AddFigure(figure);
        if (m_method == SingleAll)
            Redraw(0);
        break;
    }
    case 9: Redraw(0); break;
    default: return;
    }
    UpdateButtons();
}

void CTemplateExportToolbar::Redraw(int clearOnly)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearSketch(kExportTemplateSketch);
        CMainFrame* frame = GetAppMainFrame();
        // Even when drawing is wanted, the sketch stays cleared unless the frame is in this bar's
        // mode, 28. The view is updated in either case, so an erased preview also leaves the
        // screen.
        if (clearOnly == 0 && frame != nullptr && frame->GetToolbarMode() == 28 && m_template) {
            const SceneKey sketch = model->ResetSketch(kExportTemplateSketch);
            m_template->DrawPreview(sketch);
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CTemplateExportToolbar::UpdateButtons()
{
    const BOOL any = m_template && m_template->GetCount() > 0 ? TRUE : FALSE;
    cogotool::EnableKeepingFocus(m_saveButton, any);
    cogotool::EnableKeepingFocus(m_clearButton, any);
}

void CTemplateExportToolbar::OnUpdateNeedsEntries(CCmdUI*)
{
    UpdateButtons();
}

void CTemplateExportToolbar::OnUpdateCancel(CCmdUI*)
{
    cogotool::EnableKeepingFocus(m_cancelButton, TRUE);
}

void CTemplateExportToolbar::OnClearSelection()
{
    if (m_template)
        m_template->Clear();
    Redraw(0);
    UpdateButtons();
}

// The bar closes only after the file is written. An empty selection, a cancelled browser or a
// failed write leaves the picks and the entries as they were.
void CTemplateExportToolbar::OnSave()
{
    if (!m_template || m_template->GetCount() == 0)
        return;
    CFileBrowserDlg browser(this);
    browser.SetCaption(LoadStr(21046, "Template Export"));
    browser.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    browser.SetFilter("*.tpl");
    if (CKestrelwickApp* app = GetApp())
        browser.SetFolder(app->GetProjectFolder());
    if (browser.DoModal() != IDOK)
        return;
    if (m_template->WriteFile(browser.GetPath()) != 1) {
        // The selection stays: the user may save under another name.
        CMessageDlg(LoadStr(21046, "Template Export"), this).ShowOk(m_template->GetLastError());
        return;
    }
    browser.ShowSavedMessage();
    EndPick();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowTemplateExportToolbar(0);
    else
        Close(1);
}

void CTemplateExportToolbar::OnCancel()
{
    EndPick();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowTemplateExportToolbar(0);
    else
        Close(1);
}

BOOL CTemplateExportToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_METHOD) {
        if (code == CBN_SELCHANGE)
            ApplySelectionMethod();
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    // BN_CLICKED is a click on a button; lParam is 0 for a command that comes from no control,
    // such as a menu or an accelerator. Both run the same handlers.
    if (code == BN_CLICKED || lParam == 0) {
        switch (id) {
        case IDC_SAVE: OnSave(); return TRUE;
        case IDC_CLEAR: OnClearSelection(); return TRUE;
        case IDC_CANCEL: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CTemplateExportToolbar::OnPaint()
{
    // The paint DC is needed although nothing is drawn with it: it validates the window, and
    // without it Windows would keep sending WM_PAINT. The layout waits for a visible, prepared
    // bar.
    CPaintDC dc(this);
    if (m_rearrange != 0 && m_prepared != 0 && IsWindowVisible())
        Layout();
}

void CTemplateExportToolbar::Layout()
{
    // Cleared before the controls move, so a repaint caused by the moves does not lay them out
    // again.
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    // Example with a client area of 400 by 50 at the origin: h is min(22, 24) = 22, the combo
    // starts at 93 and is 300 - 90 = 210 wide, and the buttons start at 305 and are 93 wide. The
    // rows lie at y 1 and max(25, 26) = 26. A wider bar keeps the 400 layout at its left end.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    // The rows are as high as the closed combo (the bar's half at most).
    const int h = std::max(std::min(22, static_cast<int>(client.Height()) / 2 - 1), 12);
    const int labelWidth = 90;
    const int x = client.left + 3;
    const int comboLeft = x + labelWidth;
    const int comboWidth = std::max(static_cast<int>(width * 0.75) - labelWidth, 40);
    const int buttonLeft = comboLeft + comboWidth + 2;
    const int buttonWidth = std::max(client.left + width - 2 - buttonLeft, 20);
    // The two rows share the bar's height.
    const int y1 = client.top + 1;
    const int y2 = std::max(y1 + h + 2, static_cast<int>(client.top + client.Height() / 2 + 1));
    m_methodLabel.MoveWindow(x, y1 + 2, labelWidth - 2, h - 2);
    m_methodList.MoveWindowFullHeight(comboLeft, y1, comboWidth, h);
    m_saveButton.MoveWindow(buttonLeft, y1, buttonWidth, h);
    m_clearButton.MoveWindow(comboLeft, y2, comboWidth, h);
    m_cancelButton.MoveWindow(buttonLeft, y2, buttonWidth, h);
}
