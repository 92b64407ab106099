/*
 * Runs the main window, where every change is made to m_features first and then shown by
 * RefreshGrids. No separate selection is stored: the focus rows of the two grids say which feature
 * and attribute are current, and the attribute index has meaning only within the current feature.
 * Handlers therefore read the current indexes, change the list, move the focus where needed and
 * refresh last, which also sets the buttons. Attribute edits go through RunAttributeDialog, which
 * picks the dialog by kind. Files are loaded into the same list and saved from it, after a check
 * that can refuse the save.
 */
#include "featureeditor/FeatureListDlg.h"

#include "featureeditor/AttributeTypeDlg.h"
#include "featureeditor/FeatureDlg.h"
#include "featureeditor/FeatureListFile.h"
#include "featureeditor/MenuAttributeDlg.h"
#include "featureeditor/NumericAttributeDlg.h"
#include "featureeditor/TextAttributeDlg.h"
#include "featureeditor/TrueFalseAttributeDlg.h"
#include "platform/base/AtomicFileWriter.h"
#include "platform/base/FeatureListRules.h"
#include "platform/base/PathUtil.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Resources.h"

using quorrin::AttributeItem;
using quorrin::AttributeKind;
using quorrin::FeatureItem;

namespace {

// Builds the window's layout in dialog units. The order of the AddItem calls is also the tab
// order, and the ids must match those in the message map and in OnInitDialog.
DialogTemplate MakeFeatureListTemplate()
{
    DialogTemplate t;
    t.id = CFeatureListDlg::IdTemplate;
    t.cx = 367;
    t.cy = 259;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT;
    t.caption = CFeatureListDlg::kCaption;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    // The group boxes share the id 0xFFFF, as no code here looks them up.
    t.AddItem("Button", "Features", 0xFFFF, 7, 4, 353, 112, BS_GROUPBOX);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CFeatureListDlg::IdFeatureGrid, 14, 16, 262, 94, WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "Add Feature", CFeatureListDlg::IdAddFeature, 284, 16, 68, 14, button);
    t.AddItem("Button", "Edit Feature", CFeatureListDlg::IdEditFeature, 284, 33, 68, 14, button);
    t.AddItem("Button", "Delete Feature", CFeatureListDlg::IdDeleteFeature, 284, 50, 68, 14, button);
    t.AddItem("Button", "Move Up", CFeatureListDlg::IdFeatureUp, 284, 67, 68, 14, button);
    t.AddItem("Button", "Move Down", CFeatureListDlg::IdFeatureDown, 284, 84, 68, 14, button);
    t.AddItem("Button", "Attributes", 0xFFFF, 7, 120, 353, 112, BS_GROUPBOX);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CFeatureListDlg::IdAttributeGrid, 14, 132, 262, 94, WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "Add Attribute", CFeatureListDlg::IdAddAttribute, 284, 132, 68, 14, button);
    t.AddItem("Button", "Edit Attribute", CFeatureListDlg::IdEditAttribute, 284, 149, 68, 14, button);
    t.AddItem("Button", "Delete Attribute", CFeatureListDlg::IdDeleteAttribute, 284, 166, 68, 14, button);
    t.AddItem("Button", "Move Up", CFeatureListDlg::IdAttributeUp, 284, 183, 68, 14, button);
    t.AddItem("Button", "Move Down", CFeatureListDlg::IdAttributeDown, 284, 200, 68, 14, button);
    t.AddItem("Button", "Open Feature List", CFeatureListDlg::IdOpenFeatureList, 7, 238, 70, 14, button);
    t.AddItem("Button", "Save Feature List", CFeatureListDlg::IdSaveFeatureList, 81, 238, 70, 14, button);
    t.AddItem("Button", "New Feature List", CFeatureListDlg::IdNewFeatureList, 155, 238, 70, 14, button);
    t.AddItem("Button", "Help", CFeatureListDlg::IdHelp, 229, 238, 50, 14, button);
    // Exit carries IDOK, so a click on it, or Enter as the default button, arrives in OnOK and
    // needs no entry in the message map.
    t.AddItem("Button", "Exit", IDOK, 310, 238, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
    return t;
}

// The program's icon: a small grid of coded points.
void PaintQuorrinIcon(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 1, width - 2, height - 2, RGB(30, 110, 70));
    // The lower limit of 2 keeps the step from becoming 0 on a tiny icon, which would make the
    // loops endless. At 32 by 32 the step is 8, and points fall at 8, 16 and 24 each way, nine in
    // all.
    const int step = std::max(2, width / 4);
    for (int y = step; y < height - 1; y += step)
        for (int x = step; x < width - 1; x += step)
            cdc->FillSolidRect(x - 1, y - 1, 2, 2, RGB(250, 230, 90));
}

// The file dialogs' one filter.
constexpr const char kFilter[] = "Feature List (*.fea)|*.fea||";

} // namespace

BEGIN_MESSAGE_MAP(CFeatureListDlg, CQuorrinDialog)
ON_BN_CLICKED(CFeatureListDlg::IdAddFeature, OnAddFeature)
ON_BN_CLICKED(CFeatureListDlg::IdEditFeature, OnEditFeature)
ON_BN_CLICKED(CFeatureListDlg::IdDeleteFeature, OnDeleteFeature)
ON_BN_CLICKED(CFeatureListDlg::IdFeatureUp, OnFeatureUp)
ON_BN_CLICKED(CFeatureListDlg::IdFeatureDown, OnFeatureDown)
ON_BN_CLICKED(CFeatureListDlg::IdAddAttribute, OnAddAttribute)
ON_BN_CLICKED(CFeatureListDlg::IdEditAttribute, OnEditAttribute)
ON_BN_CLICKED(CFeatureListDlg::IdDeleteAttribute, OnDeleteAttribute)
ON_BN_CLICKED(CFeatureListDlg::IdAttributeUp, OnAttributeUp)
ON_BN_CLICKED(CFeatureListDlg::IdAttributeDown, OnAttributeDown)
ON_BN_CLICKED(CFeatureListDlg::IdOpenFeatureList, OnOpenFeatureList)
ON_BN_CLICKED(CFeatureListDlg::IdSaveFeatureList, OnSaveFeatureList)
ON_BN_CLICKED(CFeatureListDlg::IdNewFeatureList, OnNewFeatureList)
ON_BN_CLICKED(CFeatureListDlg::IdHelp, OnHelpButton)
ON_NOTIFY(NM_CLICK, CFeatureListDlg::IdFeatureGrid, OnFeatureGridClick)
ON_NOTIFY(NM_DBLCLK, CFeatureListDlg::IdFeatureGrid, OnFeatureGridDblClick)
ON_NOTIFY(NM_CLICK, CFeatureListDlg::IdAttributeGrid, OnAttributeGridClick)
ON_NOTIFY(NM_DBLCLK, CFeatureListDlg::IdAttributeGrid, OnAttributeGridDblClick)
END_MESSAGE_MAP()

CFeatureListDlg::CFeatureListDlg(CWnd* parent)
    : CQuorrinDialog(IdTemplate, parent)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeFeatureListTemplate());
}

BOOL CFeatureListDlg::OnInitDialog()
{
    CQuorrinDialog::OnInitDialog();
    RegisterIconResource(IdIcon, 32, 32, &PaintQuorrinIcon);
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IdIcon));
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    SetWindowText(kCaption);

    // Both grids must be set up before the first RefreshGrids, which does nothing while the
    // feature grid has no window.
    SetUpListGrid(m_featureGrid, this, IdFeatureGrid, { { "Description", 180 }, { "Database File", 10 } });
    SetUpListGrid(m_attributeGrid, this, IdAttributeGrid,
        { { "Description", 140 }, { "Database Field", 80 }, { "Data Type", 60 }, { "Entry Type", 10 } });

    RefreshGrids(-1, true);
    return TRUE;
}

int CFeatureListDlg::GetCurrentFeature() const
{
    // The focus row can lie past the end of the list while grid and list are out of step, so it is
    // checked here. A negative row passes through unchanged; callers test for less than 0, not for
    // -1 alone.
    const int row = GetFocusDataRow(m_featureGrid);
    return row < static_cast<int>(m_features.size()) ? row : -1;
}

int CFeatureListDlg::GetCurrentAttribute() const
{
    const int row = GetFocusDataRow(m_attributeGrid);
    // The limit is the current feature's own count, so without a current feature it is 0 and no
    // attribute is current, whatever row has the focus.
    return row < GetAttributeCount() ? row : -1;
}

int CFeatureListDlg::GetAttributeCount() const
{
    const int feature = GetCurrentFeature();
    return feature < 0 ? 0 : static_cast<int>(m_features[static_cast<size_t>(feature)].attributes.size());
}

void CFeatureListDlg::EnableButton(UINT id, bool enable)
{
    if (CWnd* button = GetDlgItem(static_cast<int>(id)))
        button->EnableWindow(enable ? TRUE : FALSE);
}

// Rewrites the feature rows from the list on each call, but rebuilds the attribute rows only when
// refillAttributes is true. Pass true whenever the current feature or its attributes may have
// changed. The current feature is not a parameter: move the grid's focus before calling.
void CFeatureListDlg::RefreshGrids(int attribute, bool refillAttributes)
{
    if (m_featureGrid.GetSafeHwnd() == nullptr)
        return;
    const int count = static_cast<int>(m_features.size());
    // One row more than the features, for the header; feature i therefore stands in grid row i +
    // 1.
    m_featureGrid.SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        m_featureGrid.SetItemText(i + 1, 0, m_features[static_cast<size_t>(i)].description);
        m_featureGrid.SetItemText(i + 1, 1, m_features[static_cast<size_t>(i)].databaseFile);
    }
    // The last column goes back to its narrow starting width before it is expanded again.
    m_featureGrid.SetColumnWidth(1, 10);
    ExpandLastColumn(m_featureGrid);

    const int feature = GetCurrentFeature();
    if (refillAttributes) {
        m_attributeGrid.DeleteNonFixedRows();
        m_attributeGrid.ResetSelectedRange();
        // Without this a focus left from the former feature would count for the new one: row 2 of
        // one feature would make attribute 2 of the next current although nobody chose it.
        m_attributeGrid.SetFocusCell(-1, -1);
        if (feature >= 0) {
            for (const AttributeItem& item : m_features[static_cast<size_t>(feature)].attributes) {
                // The row number InsertRow returns is the one the other three columns must be
                // written to.
                const int row = m_attributeGrid.InsertRow(item.description);
                m_attributeGrid.SetItemText(row, 1, item.databaseField);
                m_attributeGrid.SetItemText(row, 2, quorrin::DataTypeName(item.Kind()));
                m_attributeGrid.SetItemText(row, 3, quorrin::EntryTypeName(item.entryType));
                ExpandLastColumn(m_attributeGrid);
            }
        }
        m_attributeGrid.Invalidate();
    }
    const int attributes = GetAttributeCount();
    // An index out of range selects nothing, so callers may pass -1, also as the result of a count
    // of 0 less 1.
    if (feature >= 0 && attribute >= 0 && attribute < attributes)
        SelectDataRow(m_attributeGrid, attribute);

    // Read after the selection above, so that the buttons follow the row just selected. With three
    // attributes and the last one current (2), Move Up is enabled and Move Down is not, as 2 < 2
    // fails.
    const int current = GetCurrentAttribute();
    const bool hasFeature = feature >= 0;
    const bool hasAttribute = hasFeature && current >= 0;
    EnableButton(IdEditFeature, hasFeature);
    EnableButton(IdDeleteFeature, hasFeature);
    EnableButton(IdAddAttribute, hasFeature);
    EnableButton(IdFeatureUp, hasFeature && feature > 0);
    EnableButton(IdFeatureDown, hasFeature && feature < count - 1);
    EnableButton(IdEditAttribute, hasAttribute);
    EnableButton(IdDeleteAttribute, hasAttribute);
    EnableButton(IdAttributeUp, hasAttribute && current > 0);
    EnableButton(IdAttributeDown, hasAttribute && current < attributes - 1);
}

// ---- features ---------------------------------------------------------------------------------

void CFeatureListDlg::OnAddFeature()
{
    CFeatureDlg dialog(CString(), CString(), this);
    if (dialog.DoModal() != IDOK)
        return;
    FeatureItem feature;
    feature.description = dialog.GetDescription();
    feature.databaseFile = dialog.GetDatabaseFile();
    m_features.push_back(std::move(feature));
    const int row = static_cast<int>(m_features.size()) - 1;
    // The row must exist before it can be selected, and the focus must be on it before
    // RefreshGrids reads the current feature. For a third feature, row is 2 and the grid gets 4
    // rows with the header.
    m_featureGrid.SetRowCount(row + 2);
    SelectDataRow(m_featureGrid, row);
    RefreshGrids(-1, true);
}

void CFeatureListDlg::OnEditFeature()
{
    const int feature = GetCurrentFeature();
    if (feature < 0)
        return;
    // This reference is held while the dialog runs; it stays valid only as long as nothing adds to
    // or removes from m_features meanwhile.
    FeatureItem& item = m_features[static_cast<size_t>(feature)];
    CFeatureDlg dialog(item.description, item.databaseFile, this);
    if (dialog.DoModal() != IDOK)
        return;
    item.description = dialog.GetDescription();
    item.databaseFile = dialog.GetDatabaseFile();
    RefreshGrids(-1, true);
}

void CFeatureListDlg::OnDeleteFeature()
{
    const int feature = GetCurrentFeature();
    // The index is tested first, so the question appears only when there is something to delete.
    if (feature < 0 || !AskBeforeLosing(this, "Delete feature?"))
        return;
    m_features.erase(m_features.begin() + feature);
    // The grid loses a row and its focus row moves up with it: the feature
    // above the deleted one becomes current (none after the first), and no
    // row is highlighted.
    m_featureGrid.ResetSelectedRange();
    // Which data row goes does not matter, since RefreshGrids writes all texts again from the
    // list; only the number of rows has to fall by one.
    m_featureGrid.DeleteRow(m_featureGrid.GetFixedRowCount());
    // Grid rows count the header, so row `feature` shows the feature one above the deleted one:
    // after deleting index 2 the focus goes to grid row 2, which is index 1.
    if (feature > 0)
        m_featureGrid.SetFocusCell(feature, 0);
    else
        m_featureGrid.SetFocusCell(-1, -1);
    m_featureGrid.ResetSelectedRange();
    RefreshGrids(-1, true);
}

void CFeatureListDlg::MoveFeature(int step)
{
    const int feature = GetCurrentFeature();
    const int other = feature + step;
    // The test of feature itself is needed too: with none current (-1), a step down gives 0, which
    // would pass as a valid neighbour.
    if (feature < 0 || other < 0 || other >= static_cast<int>(m_features.size()))
        return;
    // ExchangeNeighbours takes the lower index of the pair: moving feature 3 up gives the smaller
    // of 3 and 2, so 2 and 3 change places.
    quorrin::ExchangeNeighbours(m_features, std::min(feature, other));
    // The focus is still on the old row, where the neighbour now stands, so the attributes are not
    // refilled yet. That waits for the second refresh, once the selection has followed the moved
    // feature.
    RefreshGrids(-1, false);
    SelectDataRow(m_featureGrid, other);
    RefreshGrids(-1, true);
}

void CFeatureListDlg::OnFeatureUp()
{
    MoveFeature(-1);
}

void CFeatureListDlg::OnFeatureDown()
{
    MoveFeature(1);
}

// ---- attributes -------------------------------------------------------------------------------

bool CFeatureListDlg::RunAttributeDialog(AttributeItem& item)
{
    // Each dialog starts from the item, and ApplyTo is called only after OK. The kind must match
    // the dialog, as it decides which settings the item holds.
    switch (item.Kind()) {
    case AttributeKind::Numeric: {
        CNumericAttributeDlg dialog(item, this);
        if (dialog.DoModal() != IDOK)
            return false;
        dialog.ApplyTo(item);
        return true;
    }
    case AttributeKind::Text: {
        CTextAttributeDlg dialog(item, this);
        if (dialog.DoModal() != IDOK)
            return false;
        dialog.ApplyTo(item);
        return true;
    }
    case AttributeKind::Menu: {
        CMenuAttributeDlg dialog(item, this);
        if (dialog.DoModal() != IDOK)
            return false;
        dialog.ApplyTo(item);
        return true;
    }
    case AttributeKind::TrueFalse: {
        CTrueFalseAttributeDlg dialog(item, this);
        if (dialog.DoModal() != IDOK)
            return false;
        dialog.ApplyTo(item);
        return true;
    }
    }
    return false;
}

void CFeatureListDlg::OnAddAttribute()
{
    const int feature = GetCurrentFeature();
    if (feature < 0)
        return;
    CAttributeTypeDlg type(this);
    if (type.DoModal() != IDOK)
        return;
    // The new attribute stays a local until its dialog ends with OK, so cancelling leaves the
    // feature's attributes as they were.
    AttributeItem item = AttributeItem::MakeNew(type.GetKind());
    if (RunAttributeDialog(item))
        m_features[static_cast<size_t>(feature)].attributes.push_back(std::move(item));
    // Selects the last attribute, the new one after OK. With no attributes at all the index is -1
    // and nothing is selected.
    RefreshGrids(GetAttributeCount() - 1, true);
}

void CFeatureListDlg::OnEditAttribute()
{
    const int feature = GetCurrentFeature();
    const int attribute = GetCurrentAttribute();
    if (feature < 0 || attribute < 0)
        return;
    // Works on the stored record itself, so OK needs no copying back. The result is not needed:
    // the refresh selects the same attribute again either way.
    RunAttributeDialog(m_features[static_cast<size_t>(feature)].attributes[static_cast<size_t>(attribute)]);
    RefreshGrids(attribute, true);
}

void CFeatureListDlg::OnDeleteAttribute()
{
    const int feature = GetCurrentFeature();
    const int attribute = GetCurrentAttribute();
    if (feature < 0 || attribute < 0 || !AskBeforeLosing(this, "Delete attribute?"))
        return;
    std::vector<AttributeItem>& attributes = m_features[static_cast<size_t>(feature)].attributes;
    attributes.erase(attributes.begin() + attribute);
    // No attribute is current afterwards, so the edit, delete and move buttons for attributes go
    // off until one is chosen.
    RefreshGrids(-1, true);
}

void CFeatureListDlg::MoveAttribute(int step)
{
    const int feature = GetCurrentFeature();
    const int attribute = GetCurrentAttribute();
    const int other = attribute + step;
    if (feature < 0 || attribute < 0 || other < 0 || other >= GetAttributeCount())
        return;
    quorrin::ExchangeNeighbours(m_features[static_cast<size_t>(feature)].attributes, std::min(attribute, other));
    // Passing the new position makes the selection follow the moved attribute, so repeated clicks
    // carry it further. One refresh is enough here because the current feature does not change.
    RefreshGrids(other, true);
}

void CFeatureListDlg::OnAttributeUp()
{
    MoveAttribute(-1);
}

void CFeatureListDlg::OnAttributeDown()
{
    MoveAttribute(1);
}

// ---- grids ------------------------------------------------------------------------------------

void CFeatureListDlg::OnFeatureGridClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Reads the feature from the grid's focus, not from the notification. Another feature may now
    // be current, so the attributes are refilled and none is selected.
    RefreshGrids(-1, true);
}

void CFeatureListDlg::OnFeatureGridDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    OnEditFeature();
}

void CFeatureListDlg::OnAttributeGridClick(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    // iRow counts the header: a click in grid row 3 means attribute 2, and one in the header gives
    // -1, which selects nothing. The rows are not refilled, as the feature is the same and only
    // the selection and the buttons change.
    const int row = reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow;
    if (row != -1)
        RefreshGrids(row - 1, false);
}

void CFeatureListDlg::OnAttributeGridDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    OnEditAttribute();
}

// ---- files ------------------------------------------------------------------------------------

void CFeatureListDlg::SetCaptionFile(const CString& path)
{
    // The CString around the caption is needed: two plain C strings cannot be joined with +.
    SetWindowText(CString(kCaption) + " - " + PathFileName(path));
}

void CFeatureListDlg::ClearFeatureList()
{
    // The list is emptied before the grids, so the refresh at the end finds no current feature,
    // clears the attribute grid and disables the buttons that need a feature. Only the records in
    // memory go; no file is touched.
    m_features.clear();
    SetWindowText(kCaption);
    m_featureGrid.ResetSelectedRange();
    m_featureGrid.SetFocusCell(-1, -1);
    m_featureGrid.DeleteNonFixedRows();
    ExpandLastColumn(m_featureGrid);
    RefreshGrids(-1, true);
}

void CFeatureListDlg::OpenFeatureListFile(const CString& path)
{
    // The former list goes before the file is read, so a failed read leaves an empty list and not
    // the old records under the new file's name.
    ClearFeatureList();
    SetCaptionFile(path);
    std::string notWhole;
    // Two results to tell apart: false means the file could not be read at all, while true with a
    // text in notWhole means that the list holds only part of it.
    const bool read = quorrin::LoadFeatureListFile(path, m_features, &notWhole);
    RefreshGrids(-1, true);
    // Said before anything can be saved over the file: a save writes only
    // what is shown.
    if (!read) {
        ::MessageBox(GetSafeHwnd(), "The feature list " + path + " cannot be read.", "Quorrin", MB_OK | MB_ICONERROR);
    } else if (!notWhole.empty()) {
        ::MessageBox(GetSafeHwnd(),
            "The feature list " + path + " was not read whole: " + CString(notWhole)
                + ". Only what was read is shown; saving it over the file would lose the rest.",
            "Quorrin", MB_OK | MB_ICONWARNING);
    }
}

bool CFeatureListDlg::SaveFeatureListTo(const CString& path)
{
    // A list the field program could not keep whole is not saved.
    const std::vector<std::string> problems = quorrin::FeatureListProblems(m_features);
    // Any problem stops the save before the file is written, so a file already at that path keeps
    // its content.
    if (!problems.empty()) {
        const std::string text = featurelist::DescribeProblems(
            "The feature list is not saved: the field program could not store every point's attributes.", problems);
        ::MessageBox(GetSafeHwnd(), CString(text), "Quorrin", MB_OK | MB_ICONERROR);
        return false;
    }
    if (!quorrin::SaveFeatureListFile(path, m_features)) {
        ::MessageBox(GetSafeHwnd(), "The feature list " + UnsavedFileText(path), "Quorrin", MB_OK | MB_ICONERROR);
        return false;
    }
    // Reached only after a successful write, so a refused or failed save leaves the caption as it
    // was.
    SetCaptionFile(path);
    return true;
}

void CFeatureListDlg::OnOpenFeatureList()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, kFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    OpenFeatureListFile(dialog.GetPathName());
}

void CFeatureListDlg::OnSaveFeatureList()
{
    // A new file may be named; an existing one is replaced only after asking.
    CFileDialog dialog(FALSE, "fea", nullptr, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The result can be dropped, as SaveFeatureListTo shows its own message when it fails.
    SaveFeatureListTo(dialog.GetPathName());
}

void CFeatureListDlg::OnNewFeatureList()
{
    if (AskBeforeLosing(this, "Delete feature list"))
        ClearFeatureList();
}

void CFeatureListDlg::OnHelpButton()
{
    OpenQuorrinHelp(this, 0);
}

// ---- leaving ----------------------------------------------------------------------------------

void CFeatureListDlg::ExitIfConfirmed()
{
    // There is no record of unsaved changes: leaving only asks.
    if (AskBeforeLosing(this, "Exit application?"))
        EndDialog(IDOK);
}

void CFeatureListDlg::OnOK()
{
    // The base class is not called, here or in OnCancel: it would end the dialog without the
    // question. Esc and the window's close button arrive in OnCancel, so all these ways out lead
    // through ExitIfConfirmed.
    ExitIfConfirmed();
}

void CFeatureListDlg::OnCancel()
{
    ExitIfConfirmed();
}
