/*
 * Edits the display style of one automap entry in place. Run stores the entry and goes modal,
 * OnInitDialog attaches the controls and builds the two image lists, and RefreshControls loads the
 * feature record into them. The edit handlers pass a change to the library and then call
 * RefreshControls again, so the boxes show what the record holds and not what was typed.
 * m_selectionMode decides what a click in the picture list means and whether Cancel closes the
 * dialog or only goes back to the normal view.
 */
#include "records/CAutomapEditDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "model/CAutomapLibrary.h"
#include "records/AutomapImages.h"
#include "records/CEdFcfDoc.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSurface.h"

#include <cstdlib>

namespace {

// Both views share this one template. The prompt and the picture list sit below the normal
// controls here; OnPaint later stretches them over the content area.
DialogTemplate MakeAutomapEditTemplate()
{
    DialogTemplate t;
    t.id = CAutomapEditDlg::IDD;
    t.cx = 210;
    t.cy = 255;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // The labels carry ids of their own, because ShowSelection finds them by id to hide them with
    // their boxes.
    t.AddItem("Static", "Summary", 1564, 9, 16, 45, 8, SS_LEFT);
    t.AddItem(
        "Edit", "", CAutomapEditDlg::IDC_SUMMARY, 59, 14, 89, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Point Symbol", 2720, 9, 31, 45, 8, SS_LEFT);
    t.AddItem("Button", "Point Symbol", CAutomapEditDlg::IDC_POINT_SYMBOL, 59, 29, 89, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "Point Size", 2721, 9, 46, 45, 8, SS_LEFT);
    t.AddItem(
        "Edit", "", CAutomapEditDlg::IDC_POINT_SIZE, 59, 44, 89, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Point Colour", 2722, 9, 60, 45, 8, SS_LEFT);
    t.AddItem("Button", "Point Colour", CAutomapEditDlg::IDC_POINT_COLOUR, 59, 58, 89, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "Line Colour", 2723, 9, 75, 45, 8, SS_LEFT);
    t.AddItem("Button", "Line Colour", CAutomapEditDlg::IDC_LINE_COLOUR, 59, 73, 89, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "Layer Name", 2724, 9, 90, 45, 8, SS_LEFT);
    // The height of 132 includes the dropped-down list. CBS_SORT orders the layers whatever the
    // order RefreshControls adds them in, and CBS_DROPDOWN lets a new layer name be typed.
    t.AddItem("ComboBox", "", CAutomapEditDlg::IDC_LAYER, 59, 88, 89, 132,
        CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Button", "Connect points with line", CAutomapEditDlg::IDC_CONNECT, 9, 104, 108, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Do not assign to DTM", CAutomapEditDlg::IDC_NO_DTM, 9, 116, 108, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Static", "Make Selection", CAutomapEditDlg::IDC_PROMPT, 9, 136, 155, 13, SS_LEFT);
    t.AddItem("SysListView32", "", CAutomapEditDlg::IDC_CHOICES, 9, 147, 142, 64,
        LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE | WS_BORDER | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAutomapEditTemplate);

// The controls of the normal view.
const UINT kNormalViewControls[] = { 1564, CAutomapEditDlg::IDC_SUMMARY, 2720,
    CAutomapEditDlg::IDC_POINT_SYMBOL, 2721, CAutomapEditDlg::IDC_POINT_SIZE, 2722,
    CAutomapEditDlg::IDC_POINT_COLOUR, 2723, CAutomapEditDlg::IDC_LINE_COLOUR, 2724,
    CAutomapEditDlg::IDC_LAYER, CAutomapEditDlg::IDC_CONNECT, CAutomapEditDlg::IDC_NO_DTM };

// Keeps a stored colour inside the 255 swatches: 254 stays 254, while 255 or -1 becomes 0, the
// same fallback that AutomapPaletteColour uses.
int SwatchIndex(int colour)
{
    return colour >= 0 && colour <= 254 ? colour : 0;
}

} // namespace

// The text boxes and the layer box act when the focus leaves them, not on each key. A click on a
// picture button takes the focus first, so typed text is handled before the selection view hides
// its box.
BEGIN_MESSAGE_MAP(CAutomapEditDlg, CXGDialog)
ON_BN_CLICKED(CAutomapEditDlg::IDC_POINT_SYMBOL, OnPointSymbol)
ON_BN_CLICKED(CAutomapEditDlg::IDC_POINT_COLOUR, OnPointColour)
ON_BN_CLICKED(CAutomapEditDlg::IDC_LINE_COLOUR, OnLineColour)
ON_NOTIFY(NM_CLICK, CAutomapEditDlg::IDC_CHOICES, OnChoiceClick)
ON_EN_KILLFOCUS(CAutomapEditDlg::IDC_SUMMARY, OnSummaryKillFocus)
ON_EN_KILLFOCUS(CAutomapEditDlg::IDC_POINT_SIZE, OnPointSizeKillFocus)
ON_CBN_KILLFOCUS(CAutomapEditDlg::IDC_LAYER, OnLayerKillFocus)
ON_BN_CLICKED(CAutomapEditDlg::IDC_CONNECT, OnConnect)
ON_BN_CLICKED(CAutomapEditDlg::IDC_NO_DTM, OnNoDtm)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAutomapLibrary* CAutomapEditDlg::ProjectAutomapLibrary()
{
    // Each step may be missing, so callers have to expect null, for example when there is no
    // feature code document.
    CKestrelwickApp* app = GetApp();
    CEdFcfDoc* codes = app != nullptr ? app->GetFeatureCodeDoc() : nullptr;
    return codes != nullptr ? codes->GetAutomapLibrary() : nullptr;
}

CAutomapEditDlg::CAutomapEditDlg(CAutomapLibrary* library, CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_library(library)
{
}

CAutomapEditDlg::~CAutomapEditDlg() = default;

// The entry is kept as a plain pointer and used by the handlers, so it must outlive the modal
// loop.
int CAutomapEditDlg::Run(CAutomapEntry* entry)
{
    m_entry = entry;
    return DoModal();
}

void CAutomapEditDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // The controls are attached before the values are exchanged. UpdateData runs this in both
    // directions: FALSE fills the controls from the members, TRUE overwrites the members with what
    // the controls hold.
    DDX_Control(dx, IDC_LAYER, m_layerBox);
    DDX_Control(dx, IDC_POINT_SIZE, m_pointSizeBox);
    DDX_Control(dx, IDC_SUMMARY, m_summaryBox);
    DDX_Control(dx, IDC_CHOICES, m_choices);
    DDX_Check(dx, IDC_NO_DTM, m_noDtm);
    DDX_Check(dx, IDC_CONNECT, m_connect);
    DDX_Text(dx, IDC_POINT_SIZE, m_pointSizeText);
    DDX_Text(dx, IDC_SUMMARY, m_summaryText);
    DDX_Text(dx, IDC_LAYER, m_layerText);
}

BOOL CAutomapEditDlg::OnInitDialog()
{
    const CString code = m_entry != nullptr ? m_entry->GetCode() : CString();
    SetCaption(LoadStr(20940, "Automap Editor - ") + code);
    SetButtonLayout(2);
    SetButton2(m_textClose);
    // The base call runs DoDataExchange, which attaches the edit boxes, the layer box and the
    // list; the code below relies on their windows.
    CXGDialog::OnInitDialog();

    struct {
        CToolButton& button;
        UINT id;
        CString tooltip;
    } buttons[] = { { m_symbolButton, IDC_POINT_SYMBOL, LoadStr(20942, "Select Point Symbol") },
        { m_pointColourButton, IDC_POINT_COLOUR, LoadStr(20943, "Select Point Colour") },
        { m_lineColourButton, IDC_LINE_COLOUR, LoadStr(20944, "Select Line Colour") } };
    for (auto& b : buttons) {
        b.button.SubclassDlgItem(b.id, this);
        b.button.Configure(this, b.id, 0, b.tooltip, FALSE, TRUE, 13, FALSE);
        // The template titles are cleared because these buttons show the current symbol or colour
        // as an icon.
        b.button.SetWindowText("");
        b.button.SetAlign(CImageButton::AlignIconOnly, TRUE);
    }
    m_summaryBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_pointSizeBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // The automap file reads no more of a summary or a layer back.
    m_summaryBox.SetLimitText(kSummaryLength);
    m_layerBox.LimitText(kLayerLength);

    // Both image lists must be filled before RefreshControls, which takes the button icons from
    // them.
    CreatePointSymbolImages(m_symbols);
    CreateColourSwatchImages(m_swatches);
    RefreshControls();
    return TRUE;
}

// Serves as the first fill, as the refresh after an edit and as the way back from the selection
// view. It reads the record afresh, so unsaved text in a box is replaced.
void CAutomapEditDlg::RefreshControls()
{
    m_selectionMode = ModeNormal;
    ShowSelection(false, CString());
    fcf_feature_rec* record = m_entry != nullptr ? m_entry->GetFeatureRecord() : nullptr;
    // Without a record the normal view still appears, but the values stay as they were.
    if (record == nullptr)
        return;
    m_symbolButton.SetIconHandle(m_symbols.ExtractIcon(record->symbol_weight));
    m_pointColourButton.SetIconHandle(m_swatches.ExtractIcon(SwatchIndex(record->symbol_color)));
    m_lineColourButton.SetIconHandle(m_swatches.ExtractIcon(SwatchIndex(record->line_color)));
    m_pointSizeText.Format("%.2f", static_cast<double>(record->symbol_size));
    m_summaryText = record->summary;
    // Only 'y' and 'Y' tick the box; another character counts as not connected.
    m_connect = record->line_status == 'y' || record->line_status == 'Y' ? 1 : 0;
    m_noDtm = record->no_dtm;

    m_layerBox.ResetContent();
    CStringArray layers;
    // Offers the layers already used in the library. Case is ignored when looking for duplicates,
    // so with "ROAD" and then "Road" only "ROAD" is listed, the first spelling met.
    if (m_library != nullptr) {
        CArray<CAutomapEntry*, CAutomapEntry*> entries;
        m_library->GetEntries(entries);
        for (int i = 0; i < entries.GetSize(); ++i) {
            const fcf_feature_rec* other = entries[i]->GetFeatureRecord();
            if (other == nullptr)
                continue;
            const CString layer = other->line_level;
            bool listed = false;
            for (int j = 0; j < layers.GetSize() && !listed; ++j)
                listed = layers[j].CompareNoCase(layer) == 0;
            if (!listed) {
                layers.Add(layer);
                m_layerBox.AddString(layer);
            }
        }
    }
    m_layerText = record->line_level;
    // This comes last because ResetContent also empties the edit part of the layer box; the
    // exchange puts the record's layer back.
    UpdateData(FALSE);
}

// Switches only what is visible and the text of the second button. The caller sets m_selectionMode
// to match, otherwise OnCancel and OnChoiceClick would act for the wrong view.
void CAutomapEditDlg::ShowSelection(bool on, const CString& prompt)
{
    SetButton2(on ? m_textCancel : m_textClose);
    for (UINT id : kNormalViewControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(on ? SW_HIDE : SW_SHOW);
    if (CWnd* label = GetDlgItem(IDC_PROMPT)) {
        label->SetWindowText(prompt);
        label->ShowWindow(on ? SW_SHOW : SW_HIDE);
    }
    if (m_choices.GetSafeHwnd() != nullptr)
        m_choices.ShowWindow(on ? SW_SHOW : SW_HIDE);
    RefreshButtons();
}

void CAutomapEditDlg::ShowChoices(int mode)
{
    struct Choice {
        CImageList* images;
        int spacing;
        int count;
        CString prompt;
    };
    // A mode that is neither the symbol nor the point colour is treated as the line colour. Both
    // colour modes show the same swatches and differ only in the prompt and in what the pick
    // changes.
    const Choice choice = mode == ModePointSymbol
        ? Choice { &m_symbols, 40, kPointSymbolCount, LoadStr(20947, "Select Point Symbol") }
        : mode == ModePointColour
        ? Choice { &m_swatches, 30, kSwatchCount, LoadStr(20948, "Select Point Colour") }
        : Choice { &m_swatches, 30, kSwatchCount, LoadStr(20949, "Select Line Colour") };
    m_selectionMode = mode;
    m_choices.SetImageList(choice.images, LVSIL_NORMAL);
    m_choices.SetIconSpacing(choice.spacing, choice.spacing);
    m_choices.DeleteAllItems();
    // Item i shows image i, so OnChoiceClick can use the item number directly as the symbol or
    // palette index.
    for (int i = 0; i < choice.count; ++i)
        m_choices.InsertItem(i, "", i);
    // Clears the mark of an earlier pick, so that a click which marks no item is read as -1 and
    // changes nothing.
    m_choices.SetSelectionMark(-1);
    ShowSelection(true, choice.prompt);
}

void CAutomapEditDlg::OnPointSymbol()
{
    ShowChoices(ModePointSymbol);
}

void CAutomapEditDlg::OnPointColour()
{
    ShowChoices(ModePointColour);
}

void CAutomapEditDlg::OnLineColour()
{
    ShowChoices(ModeLineColour);
}

void CAutomapEditDlg::OnChoiceClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int item = m_choices.GetSelectionMark();
    if (item == -1 || m_library == nullptr || m_entry == nullptr)
        return;
    switch (m_selectionMode) {
    case ModePointSymbol:
        m_library->EditPointSymbol(m_entry, item);
        break;
    case ModePointColour:
        m_library->EditPointColour(m_entry, item);
        break;
    case ModeLineColour:
        m_library->EditLineColour(m_entry, item);
        break;
    default:
        return;
    }
    // Besides showing the new value, this leaves the selection view: one pick ends it.
    RefreshControls();
}

bool CAutomapEditDlg::ReadValues()
{
    // A box can lose the focus while the window is being taken down, so the window is checked
    // before UpdateData. The handlers use the library, the entry and its record without further
    // tests once this returns true.
    if (m_entry == nullptr || m_library == nullptr || GetSafeHwnd() == nullptr
        || m_entry->GetFeatureRecord() == nullptr)
        return false;
    UpdateData(TRUE);
    return true;
}

void CAutomapEditDlg::OnSummaryKillFocus()
{
    if (!ReadValues())
        return;
    // Leaving the box without a change writes nothing.
    if (m_summaryText != CString(m_entry->GetFeatureRecord()->summary))
        m_library->EditSummary(m_entry, m_summaryText);
    RefreshControls();
}

void CAutomapEditDlg::OnPointSizeKillFocus()
{
    if (!ReadValues())
        return;
    // The comparison uses the displayed text, not the number. A stored 1.239 is shown as "1.24";
    // leaving the box untouched then keeps 1.239 instead of writing the rounded value.
    CString shown;
    shown.Format("%.2f", static_cast<double>(m_entry->GetFeatureRecord()->symbol_size));
    if (m_pointSizeText != shown)
        m_library->EditPointSize(m_entry, static_cast<float>(std::atof(m_pointSizeText)));
    RefreshControls();
}

void CAutomapEditDlg::OnLayerKillFocus()
{
    if (!ReadValues())
        return;
    // The comparison respects case, so changing "Road" to "ROAD" counts as an edit although the
    // drop-down list treats the two as one layer.
    if (m_layerText != CString(m_entry->GetFeatureRecord()->line_level))
        m_library->EditLayer(m_entry, m_layerText);
    RefreshControls();
}

void CAutomapEditDlg::OnConnect()
{
    if (!ReadValues())
        return;
    // The record holds the flag as a letter, which RefreshControls reads back to set the check
    // box.
    m_entry->GetFeatureRecord()->line_status = m_connect ? 'Y' : 'N';
    m_library->EditLineToggle(m_entry, m_connect);
    RefreshControls();
}

void CAutomapEditDlg::OnNoDtm()
{
    if (!ReadValues())
        return;
    m_entry->GetFeatureRecord()->no_dtm = m_noDtm;
    m_library->EditNoDtm(m_entry, m_noDtm);
    CKestrelwickApp* app = GetApp();
    // The flag concerns the surface model, so a loaded current surface is redrawn; with none
    // loaded there is nothing to update.
    if (CSurface* surface = app != nullptr ? app->GetCurrentSurface() : nullptr;
        surface != nullptr && surface->IsLoaded() == 1)
        surface->UpdateDisplay(1);
    RefreshControls();
}

// In the selection view this drops the pick and keeps the dialog open. Only from the normal view
// does it close.
void CAutomapEditDlg::OnCancel()
{
    if (m_selectionMode != ModeNormal) {
        RefreshControls();
        return;
    }
    CXGDialog::OnCancel();
}

void CAutomapEditDlg::OnPaint()
{
    // Layout waits for a paint with a pending request. The list starts 25 pixels below the top,
    // under the prompt, and ends 2 above the bottom: a content height of 200 gives a list 173
    // high.
    if (IsArrangeRequested()) {
        CRect content;
        GetClientRect(&content);
        ArrangeFrame(content);
        m_rearrange = 0;
        if (CWnd* label = GetDlgItem(IDC_PROMPT))
            label->MoveWindow(content.left + 7, content.top + 5, content.Width() - 8, 15, TRUE);
        if (m_choices.GetSafeHwnd() != nullptr)
            m_choices.MoveWindow(
                content.left + 1, content.top + 25, content.Width() - 2, content.Height() - 27, TRUE);
    }
    Default();
}
