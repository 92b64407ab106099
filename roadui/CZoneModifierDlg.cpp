/*
 * Shows one zone in a grid and edits its slope, width and cut/fill modifiers in place. SetZone
 * takes a backup and opens the zone page; the page buttons choose which list ShowPage lays out,
 * with a pointer to each modifier kept in column 0 of its row. OnEndEdit passes a typed value to
 * ApplyEntry, which writes it straight into the zone, and FillModifierRow then shows the row again
 * from the modifier. Since edits take effect at once, OK only closes, while Cancel restores the
 * zone from the backup, which has to happen before Close drops it.
 */
#include "roadui/CZoneModifierDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "platform/grid/GridCellCombo.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/DialogTemplate.h"
#include "roads/CZone.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <strings.h>

namespace {

// Both forms of the dialog share this layout and differ only in their id. The button rectangles
// are provisional, because OnPaint moves the buttons to fit the actual client area.
DialogTemplate MakeZoneEditorTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 153;
    t.cy = 160;
    t.caption = "Zone Editor";
    const DWORD style = BS_PUSHBUTTON | WS_TABSTOP;
    t.AddItem("Button", "Slopes", CZoneModifierDlg::IdSlopes, 1, 1, 50, 16, style);
    t.AddItem("Button", "Cut/Fill", CZoneModifierDlg::IdCutFill, 52, 1, 50, 16, style);
    t.AddItem("Button", "Widths", CZoneModifierDlg::IdWidths, 103, 1, 50, 16, style);
    t.AddItem("Button", "Add", CZoneModifierDlg::IdAdd, 1, 120, 50, 16, style);
    t.AddItem("Button", "Clear", CZoneModifierDlg::IdClear, 52, 120, 50, 16, style);
    t.AddItem("Button", "Delete", CZoneModifierDlg::IdDelete, 103, 120, 50, 16, style);
    return t;
}
DialogTemplate MakeZoneEditorDesktopTemplate()
{
    return MakeZoneEditorTemplate(CZoneModifierDlg::IDD);
}
DialogTemplate MakeZoneEditorHandheldTemplate()
{
    return MakeZoneEditorTemplate(CZoneModifierDlg::IddHandheld);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeZoneEditorDesktopTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeZoneEditorHandheldTemplate);

// A slope typed into a cell: its leading number, 0 when it has none.
double TypedSlope(const CString& text)
{
    return CUnitsSettings::ParseLeadingNumber(text);
}

// Whether the chosen vertical type is "Slope" (in any case); every other
// text is a vertical distance.
bool IsSlopeType(const CString& text)
{
    CString trimmed = text;
    trimmed.Trim();
    // The comparison uses the same string resource that fills the type list in FillModifierRow, so
    // the match still holds when the text is translated.
    return strcasecmp(trimmed, LoadStr(26394, "Slope")) == 0;
}

} // namespace

IMPLEMENT_DYNAMIC(CZoneModifierDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CZoneModifierDlg, CXGDialog)
ON_BN_CLICKED(CZoneModifierDlg::IdSlopes, OnSlopes)
ON_BN_CLICKED(CZoneModifierDlg::IdWidths, OnWidths)
ON_BN_CLICKED(CZoneModifierDlg::IdCutFill, OnCutFill)
ON_BN_CLICKED(CZoneModifierDlg::IdAdd, OnAdd)
ON_BN_CLICKED(CZoneModifierDlg::IdClear, OnClear)
ON_BN_CLICKED(CZoneModifierDlg::IdDelete, OnDelete)
ON_NOTIFY(NM_CLICK, CZoneModifierDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CZoneModifierDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CZoneModifierDlg::CZoneModifierDlg(CWnd* parent)
    : CXGDialog(road_editor::OnDesktop() ? IDD : IddHandheld, parent)
{
}

// The window is destroyed in the destructor's body, while the buttons and the grid still exist;
// the members are released only after the body has run.
CZoneModifierDlg::~CZoneModifierDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The result is null for an id that is not one of the six buttons, and also before OnInitDialog
// has created them, so callers must check it.
CToolButton* CZoneModifierDlg::GetToolButton(UINT id) const
{
    switch (id) {
    case IdSlopes:
        return m_slopes.get();
    case IdWidths:
        return m_widths.get();
    case IdCutFill:
        return m_cutFill.get();
    case IdAdd:
        return m_add.get();
    case IdClear:
        return m_clear.get();
    case IdDelete:
        return m_delete.get();
    default:
        return nullptr;
    }
}

BOOL CZoneModifierDlg::OnInitDialog()
{
    m_arrange = 1;
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, tipId;
        const char* tip;
        BOOL toggle;
    };
    // The table holds the addresses of the members so that one loop can create and set up all six.
    // The three page buttons are toggles, because OnPageButton reads their pressed state to choose
    // the page; the other three are plain push buttons.
    const Button buttons[6] = {
        { &m_slopes, IdSlopes, 26363, "Edit Zone Slope Modifiers", TRUE },
        { &m_widths, IdWidths, 26364, "Edit Zone Width Modifiers", TRUE },
        { &m_cutFill, IdCutFill, 26365, "Edit Zone Cut/Fill Modifiers", TRUE },
        { &m_add, IdAdd, 26366, "Add a Zone Modifier", FALSE },
        { &m_clear, IdClear, 26367, "Clear Zone Modifiers", FALSE },
        { &m_delete, IdDelete, 26368, "Delete Selected Zone Modifier", FALSE },
    };
    CXGDialog::OnInitDialog();
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        (*b.button)->Configure(this, b.id, 0, LoadStr(b.tipId, b.tip), b.toggle, FALSE, 13, FALSE);
    }
    m_grid = std::make_unique<CGridCtrl>();
    // The size is only a placeholder; OnPaint gives the grid its real place on the first
    // arrangement.
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    UpdateButtons();
    return TRUE;
}

// The zone and the template editor are kept as plain pointers and not owned, so both must outlive
// the editing session. Page and selection are reset first, so that a row number chosen in an
// earlier zone cannot be applied to this one.
void CZoneModifierDlg::SetZone(CZone* zone, CGradeModelEditorDlg* templateEditor)
{
    m_page = kPageZone;
    m_selected = -1;
    m_zone = zone;
    m_templateEditor = templateEditor;
    m_backup.reset();
    if (zone == nullptr)
        return;
    // The backup is a separate zone under the same parent, filled before the first edit can
    // happen. It is what OnCancel copies back.
    m_backup = std::make_unique<CZone>(zone->GetParent());
    m_backup->CopyFrom(*zone);
    SetCaption(LoadStr(26351, "Zone: ") + zone->GetName());
    ShowPage();
    UpdateButtons();
}

// Gives 0 for the zone page and when no zone is set, so callers can use it for captions, row
// counts and index checks without testing for those cases themselves.
int CZoneModifierDlg::ModifierCount(int page) const
{
    if (m_zone == nullptr)
        return 0;
    switch (page) {
    case kPageSlopes:
        return m_zone->GetSlopeList().GetCount();
    case kPageWidths:
        return m_zone->GetWidthList().GetCount();
    case kPageCutFill:
        return m_zone->GetCutFillList().GetCount();
    default:
        return 0;
    }
}

// Brings captions, pressed states and enabling in line with the page, the lists and the selection.
// It has to run after a change to any of these. Buttons that do not exist yet are skipped, so it
// can also be called before OnInitDialog.
void CZoneModifierDlg::UpdateButtons()
{
    struct PageButton {
        CToolButton* button;
        int page;
        UINT textId;
        const char* text;
    };
    const PageButton pages[3] = {
        { m_widths.get(), kPageWidths, 26352, "Widths (%d)" },
        { m_slopes.get(), kPageSlopes, 26353, "Slopes (%d)" },
        { m_cutFill.get(), kPageCutFill, 26354, "Cut/Fill (%d)" },
    };
    for (const PageButton& p : pages) {
        if (p.button == nullptr)
            continue;
        CString caption;
        // The format takes exactly one integer, so a translated text must keep its single %d. A
        // zone with three width modifiers shows "Widths (3)".
        caption.Format(LoadFormatStr(p.textId, p.text), ModifierCount(p.page));
        p.button->SetWindowText(caption);
        // Setting the check on all three makes the toggles exclusive: pressing Widths while Slopes
        // is down releases Slopes here.
        p.button->SetCheck(m_page == p.page ? 1 : 0);
    }
    const bool modifiers = m_page != kPageZone && m_zone != nullptr;
    if (m_add != nullptr)
        m_add->EnableWindow(modifiers ? TRUE : FALSE);
    if (m_clear != nullptr)
        m_clear->EnableWindow(modifiers ? TRUE : FALSE);
    // Add and Clear need only a modifier page, but Delete also needs a selected row.
    if (m_delete != nullptr)
        m_delete->EnableWindow(modifiers && m_selected >= 0 ? TRUE : FALSE);
}

// Rebuilds the grid from the zone for the current page. It must run after a modifier is added or
// removed, because the rows hold pointers to the modifiers and would otherwise refer to deleted
// ones.
void CZoneModifierDlg::ShowPage()
{
    if (m_grid == nullptr)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetHeaderSort(FALSE);
    m_grid->SetFixedRowSelection(FALSE);
    m_grid->SetFixedColumnSelection(FALSE);
    const int rowHeight = road_editor::OnDesktop() ? 24 : 18;
    if (m_page == kPageZone || m_zone == nullptr) {
        FillZonePage();
    } else {
        struct Header {
            UINT id;
            const char* text;
        };
        // The order of these columns is a contract: FillModifierRow and ApplyEntry address the
        // cells by the same numbers, so a column moved here must be moved there too.
        static const Header slopeHeaders[7] = { { 26393, "Vert Type" }, { 26369, "Start Station" },
            { 26370, "Start Slope" }, { 26371, "Start Vert Dist" }, { 26372, "End Station" },
            { 26373, "End Slope" }, { 26374, "End Vert Dist" } };
        static const Header widthHeaders[4] = { { 26375, "Start Station" }, { 26376, "Start Width" },
            { 26377, "End Station" }, { 26378, "End Width" } };
        static const Header cutFillHeaders[4] = { { 26379, "Start Station" }, { 26380, "End Station" },
            { 26381, "Cut Slope" }, { 26382, "Fill Slope" } };
        const Header* headers = m_page == kPageSlopes ? slopeHeaders
            : m_page == kPageWidths                   ? widthHeaders
                                                      : cutFillHeaders;
        const int columns = m_page == kPageSlopes ? 7 : 4;
        const int rows = ModifierCount(m_page);
        // The zone page and the modifier pages share one grid, and FillZonePage switches editing
        // off, so it has to be switched on again here.
        m_grid->SetEditable(TRUE);
        m_grid->SetListMode(FALSE);
        m_grid->EnableSelection(FALSE);
        m_grid->SetColumnCount(columns);
        m_grid->SetFixedRowCount(1);
        m_grid->SetFixedColumnCount(0);
        // One row more than there are modifiers, since row 0 holds the headers.
        m_grid->SetRowCount(rows + 1);
        if (m_page != kPageSlopes)
            m_grid->SetSingleRowSelection(TRUE);
        for (int col = 0; col < columns; ++col)
            m_grid->SetItemText(0, col, LoadStr(headers[col].id, headers[col].text));
        int row = 1;
        // A generic lambda, because the three lists hold different types. GetNext returns the
        // current modifier and moves the position on, while the loop header advances the row, so
        // three modifiers land in rows 1 to 3. FillModifierRow finds its modifier through this
        // item data, so the loop must run before the rows are filled.
        auto list = [&](auto& modifiers) {
            for (POSITION pos = modifiers.GetHeadPosition(); pos != nullptr; ++row)
                m_grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(modifiers.GetNext(pos)));
        };
        if (m_page == kPageSlopes)
            list(m_zone->GetSlopeList());
        else if (m_page == kPageWidths)
            list(m_zone->GetWidthList());
        else
            list(m_zone->GetCutFillList());
        for (int r = 0; r <= rows; ++r)
            m_grid->SetRowHeight(r, rowHeight);
        for (int r = 1; r <= rows; ++r)
            FillModifierRow(r);
    }
    // Asks OnPaint for a new arrangement, since the new page may have other columns; the
    // Invalidate below brings on the paint that carries it out.
    m_arrange = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Lists the zone's own values read-only, as label and value. The lines are collected first because
// their number varies: eight when the vertical type is a slope or a distance, six when it is
// neither, and none without a zone.
void CZoneModifierDlg::FillZonePage()
{
    struct Line {
        UINT id;
        const char* label;
        CString value;
    };
    std::vector<Line> lines;
    if (m_zone != nullptr) {
        const CZone& z = *m_zone;
        CString priority;
        priority.Format("%d", z.GetPriority());
        lines.push_back({ 26383, "Zone Name", z.GetName() });
        lines.push_back({ 26384, "Zone Priority", priority });
        lines.push_back({ 26385, "Start Station", road_editor::Station(z.GetStaStart()) });
        lines.push_back({ 26386, "Start Width", road_editor::Length(z.GetStartWidth()) });
        // One vertical type governs both ends in the editors.
        const int type = z.GetStartVertType();
        if (type == kZoneVertSlope)
            lines.push_back({ 26387, "Start Slope", road_editor::Percent(z.GetStartVertValue()) });
        else if (type == kZoneVertDistance)
            lines.push_back({ 26388, "Start Vert Dist", road_editor::Distance(z.GetStartVertValue()) });
        lines.push_back({ 26389, "End Station", road_editor::Station(z.GetStaEnd()) });
        lines.push_back({ 26390, "End Width", road_editor::Length(z.GetEndWidth()) });
        if (type == kZoneVertSlope)
            lines.push_back({ 26391, "End Slope", road_editor::Percent(z.GetEndVertValue()) });
        else if (type == kZoneVertDistance)
            lines.push_back({ 26392, "End Vert Dist", road_editor::Distance(z.GetEndVertValue()) });
    }
    m_grid->SetEditable(FALSE);
    m_grid->SetListMode(FALSE);
    m_grid->EnableSelection(FALSE);
    m_grid->SetColumnCount(2);
    m_grid->SetFixedRowCount(0);
    m_grid->SetRowCount(static_cast<int>(lines.size()));
    m_grid->SetFixedColumnCount(1);
    const int rowHeight = road_editor::OnDesktop() ? 24 : 18;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i);
        m_grid->SetRowHeight(row, rowHeight);
        m_grid->SetItemText(row, 0, LoadStr(lines[i].id, lines[i].label));
        m_grid->SetItemText(row, 1, lines[i].value);
        // The flag is added to the cell's present state so that the other state bits survive.
        m_grid->SetItemState(row, 1, m_grid->GetItemState(row, 1) | GVIS_READONLY);
    }
}

// Returns an untyped pointer because the type depends on the page: the caller must cast it to the
// class that belongs to m_page. Row 0 is the header and has no modifier, so it gives null, as do
// rows outside the grid.
void* CZoneModifierDlg::RowModifier(int row) const
{
    if (m_grid == nullptr || row < 1 || row >= m_grid->GetRowCount())
        return nullptr;
    return reinterpret_cast<void*>(m_grid->GetItemData(row, 0));
}

void CZoneModifierDlg::FillModifierRow(int row)
{
    void* item = RowModifier(row);
    if (item == nullptr || m_zone == nullptr)
        return;
    const int columns = m_grid->GetColumnCount();
    // States and colours are cleared first because the row may have been filled before under the
    // other vertical type. After a change from slope to distance, columns 3 and 6 must lose their
    // read-only mark, and columns 2 and 5 receive it below.
    for (int col = 0; col < columns; ++col) {
        m_grid->SetItemState(row, col, 0);
        m_grid->SetItemBkColour(row, col);
    }
    if (m_page == kPageSlopes) {
        const auto* modifier = static_cast<CZoneSlope*>(item);
        // Each end is converted with the zone's width at its own station, so a new station changes
        // the derived cell of that end even when the entered value stays the same.
        const double startWidth = m_zone->WidthAtStation(modifier->GetStaStart());
        const double endWidth = m_zone->WidthAtStation(modifier->GetStaEnd());
        // The start's type stands for both ends; ApplyEntry and OnAdd keep the two equal.
        const bool distance = modifier->GetStartVertType() == kZoneVertDistance;
        const double start = modifier->GetStartVertValue();
        const double end = modifier->GetEndVertValue();
        m_grid->SetItemText(row, 0, distance ? LoadStr(26395, "Vert Dist") : LoadStr(26394, "Slope"));
        m_grid->SetCellKind(row, 0,
            std::make_shared<CGridCellCombo>(
                std::initializer_list<CString> { LoadStr(26394, "Slope"), LoadStr(26395, "Vert Dist") }));
        m_grid->SetItemText(row, 1, road_editor::Station(modifier->GetStaStart()));
        m_grid->SetItemText(row, 4, road_editor::Station(modifier->GetStaEnd()));
        if (distance) {
            // The slope is derived from the stored distance. An unset value is passed on
            // unconverted, because calculating with it would turn it into something that looks
            // like a real slope.
            m_grid->SetItemText(row, 2,
                road_editor::Percent(
                    IsZoneValueSet(start) ? road_editor::SlopeOfRise(start, startWidth) : start));
            m_grid->SetItemText(row, 3, road_editor::Distance(start));
            m_grid->SetItemText(row, 5,
                road_editor::Percent(IsZoneValueSet(end) ? road_editor::SlopeOfRise(end, endWidth) : end));
            m_grid->SetItemText(row, 6, road_editor::Distance(end));
            road_editor::MarkReadOnly(m_grid.get(), row, 2);
            road_editor::MarkReadOnly(m_grid.get(), row, 5);
        } else {
            m_grid->SetItemText(row, 2, road_editor::Percent(start));
            m_grid->SetItemText(row, 3,
                road_editor::Distance(
                    IsZoneValueSet(start) ? road_editor::RiseOfSlope(start, startWidth) : start));
            m_grid->SetItemText(row, 5, road_editor::Percent(end));
            m_grid->SetItemText(row, 6,
                road_editor::Distance(IsZoneValueSet(end) ? road_editor::RiseOfSlope(end, endWidth) : end));
            road_editor::MarkReadOnly(m_grid.get(), row, 3);
            road_editor::MarkReadOnly(m_grid.get(), row, 6);
        }
        // Slope rows end here and so go without the tint that the other two pages get.
        return;
    }
    // Rows alternate white and a light blue, the first data row tinted.
    const COLORREF tint = row % 2 == 1 ? RGB(245, 245, 255) : RGB(255, 255, 255);
    for (int col = 0; col < columns; ++col)
        m_grid->SetItemBkColour(row, col, tint);
    if (m_page == kPageWidths) {
        const auto* modifier = static_cast<CZoneWidth*>(item);
        m_grid->SetItemText(row, 0, road_editor::Station(modifier->GetStaStart()));
        m_grid->SetItemText(row, 1, road_editor::Length(modifier->GetStartWidth()));
        m_grid->SetItemText(row, 2, road_editor::Station(modifier->GetStaEnd()));
        m_grid->SetItemText(row, 3, road_editor::Length(modifier->GetEndWidth()));
    } else {
        const auto* modifier = static_cast<CZoneCutFill*>(item);
        m_grid->SetItemText(row, 0, road_editor::Station(modifier->GetStaStart()));
        m_grid->SetItemText(row, 1, road_editor::Station(modifier->GetStaEnd()));
        m_grid->SetItemText(row, 2, road_editor::Percent(modifier->GetCutSlope()));
        m_grid->SetItemText(row, 3, road_editor::Percent(modifier->GetFillSlope()));
    }
}

// Writes one typed cell into the modifier of its row. Entries that cannot be used leave the
// modifier as it was, and the caller then puts the old value back on show by refilling the row.
void CZoneModifierDlg::ApplyEntry(int row, int col, const CString& text)
{
    void* item = RowModifier(row);
    if (item == nullptr || m_zone == nullptr || m_page == kPageZone)
        return;
    CString trimmed = text;
    trimmed.Trim();
    double value = 0.0;
    if (m_page == kPageSlopes) {
        auto* modifier = static_cast<CZoneSlope*>(item);
        const bool distance = modifier->GetStartVertType() == kZoneVertDistance;
        if (col == 0) {
            const int type = IsSlopeType(trimmed) ? kZoneVertSlope : kZoneVertDistance;
            const double startWidth = m_zone->WidthAtStation(modifier->GetStaStart());
            const double endWidth = m_zone->WidthAtStation(modifier->GetStaEnd());
            // Here `type` is the newly chosen type, so a stored rise becomes a slope when it is a
            // slope, and the reverse otherwise. Unset values stay unset.
            auto convert = [&](double v, double width) {
                if (!IsZoneValueSet(v))
                    return v;
                return type == kZoneVertSlope ? road_editor::SlopeOfRise(v, width)
                                              : road_editor::RiseOfSlope(v, width);
            };
            // Values are converted only when the type really changes. Choosing "Slope" again for a
            // slope would otherwise treat the stored slope as a rise and alter it.
            if (distance != (type == kZoneVertDistance)) {
                const double start = convert(modifier->GetStartVertValue(), startWidth);
                const double end = convert(modifier->GetEndVertValue(), endWidth);
                modifier->SetStartVertValue(start);
                modifier->SetEndVertValue(end);
            }
            // Both ends change together, since the row is displayed and edited by the start's type
            // alone.
            modifier->SetStartVertType(type);
            modifier->SetEndVertType(type);
        } else if (trimmed.IsEmpty()) {
            return;
        } else if (col == 1 || col == 4) {
            if (!road_editor::ParseTypedDistance(trimmed, &value))
                return;
            if (col == 1)
                modifier->SetStaStart(value);
            else
                modifier->SetStaEnd(value);
        } else if ((col == 2 || col == 5) && !distance) {
            // Only the columns of the stored type accept input; an entry in a derived column
            // matches no branch and changes nothing. There is no check of the sign, so zero and
            // negative slopes are stored, unlike on the cut/fill page.
            value = TypedSlope(trimmed);
            if (col == 2)
                modifier->SetStartVertValue(value);
            else
                modifier->SetEndVertValue(value);
        } else if ((col == 3 || col == 6) && distance) {
            if (!road_editor::ParseTypedDistance(trimmed, &value))
                return;
            if (col == 3)
                modifier->SetStartVertValue(value);
            else
                modifier->SetEndVertValue(value);
        }
        return;
    }
    if (trimmed.IsEmpty())
        return;
    if (m_page == kPageWidths) {
        auto* modifier = static_cast<CZoneWidth*>(item);
        // All four columns hold stations or widths, so one parse ahead of the switch serves them
        // all.
        if (!road_editor::ParseTypedDistance(trimmed, &value))
            return;
        switch (col) {
        case 0:
            modifier->SetStaStart(value);
            break;
        // A width is typed on the ground, as every length of the road
        // editors; the road keeps it on the grid.
        case 1:
            // Zero and negative widths are ignored and the earlier width stays. The 0 that OnAdd
            // stores can thus be replaced here but not typed in again. Stations, in contrast, are
            // stored as typed.
            if (value > 0.0)
                modifier->SetStartWidth(cogo_ground_to_grid(value));
            break;
        case 2:
            modifier->SetStaEnd(value);
            break;
        case 3:
            if (value > 0.0)
                modifier->SetEndWidth(cogo_ground_to_grid(value));
            break;
        default:
            break;
        }
        return;
    }
    auto* modifier = static_cast<CZoneCutFill*>(item);
    // On this page the two stations stand side by side in columns 0 and 1, not in 0 and 2 as on
    // the width page.
    if (col == 0 || col == 1) {
        if (!road_editor::ParseTypedDistance(trimmed, &value))
            return;
        if (col == 0)
            modifier->SetStaStart(value);
        else
            modifier->SetStaEnd(value);
        return;
    }
    value = TypedSlope(trimmed);
    // A text without a number parses as 0, so this test drops it together with zero and negative
    // slopes.
    if (value <= 0.0)
        return;
    if (col == 2)
        modifier->SetCutSlope(value);
    else if (col == 3)
        modifier->SetFillSlope(value);
}

void CZoneModifierDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    // The cell shows what the modifier holds afterwards, not the typed text.
    *result = -1;
    if (info->item.row < 1)
        return;
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    ApplyEntry(info->item.row, info->item.col, info->item.strText);
    // The whole row is filled again, not just the edited cell: this restores the old text after a
    // refused entry and recalculates the derived cells on the slope page.
    FillModifierRow(info->item.row);
    if (m_grid != nullptr)
        m_grid->Invalidate();
}

void CZoneModifierDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    // The selection is cleared first, so a tap on the header or outside the rows also disables
    // Delete.
    m_selected = -1;
    if (m_grid == nullptr || tap->iRow < 1 || tap->iRow >= m_grid->GetRowCount() || m_page == kPageZone) {
        UpdateButtons();
        return;
    }
    // The vertical type is chosen from its list: a tap opens it, or ends an edit.
    if (m_page == kPageSlopes && tap->iColumn == 0) {
        // The focus is set first because the key message names no cell: F2 starts editing in
        // whichever cell has the focus.
        m_grid->SetFocusCell(tap->iRow, 0);
        m_grid->SendMessage(WM_KEYDOWN, m_grid->IsEditing() ? VK_ESCAPE : VK_F2, 0);
    }
    // The selection is an index into the list and counts from 0, without the header: row 3 is
    // index 2.
    m_selected = tap->iRow - 1;
    UpdateButtons();
}

// The button has already toggled when this runs, so its check tells whether the page was opened or
// left: pressing Widths while its page is shown releases it and returns to the zone page. The
// check must be read before UpdateButtons sets it anew.
void CZoneModifierDlg::OnPageButton(UINT id, int page)
{
    CToolButton* pressed = GetToolButton(id);
    m_page = pressed != nullptr && pressed->GetCheck() != 0 ? page : int(kPageZone);
    m_selected = -1;
    ShowPage();
    UpdateButtons();
}

void CZoneModifierDlg::OnSlopes()
{
    OnPageButton(IdSlopes, kPageSlopes);
}

void CZoneModifierDlg::OnWidths()
{
    OnPageButton(IdWidths, kPageWidths);
}

void CZoneModifierDlg::OnCutFill()
{
    OnPageButton(IdCutFill, kPageCutFill);
}

// Appends a new modifier to the list of the current page; the list holds it from then on. Because
// it goes to the tail, the existing indexes do not move and the selection still means the same
// modifier.
void CZoneModifierDlg::OnAdd()
{
    if (m_zone == nullptr)
        return;
    switch (m_page) {
    case kPageSlopes: {
        // Its stations stay unset until they are entered.
        auto* modifier = new CZoneSlope(m_zone);
        modifier->SetStartVertType(kZoneVertSlope);
        modifier->SetStartVertValue(0.0);
        modifier->SetEndVertType(kZoneVertSlope);
        modifier->SetEndVertValue(0.0);
        m_zone->GetSlopeList().AddTail(modifier);
        break;
    }
    case kPageWidths: {
        // Its stations stay unset until they are entered: a row left as
        // added narrows the zone at no station.
        auto* modifier = new CZoneWidth(m_zone);
        modifier->SetStartWidth(0.0);
        modifier->SetEndWidth(0.0);
        m_zone->GetWidthList().AddTail(modifier);
        break;
    }
    case kPageCutFill: {
        // Its stations stay unset until they are entered, as a new width's.
        auto* modifier = new CZoneCutFill(m_zone);
        modifier->SetCutSlope(0.0);
        modifier->SetFillSlope(0.0);
        m_zone->GetCutFillList().AddTail(modifier);
        break;
    }
    default:
        return;
    }
    ShowPage();
    UpdateButtons();
}

namespace {

// Removes and deletes the modifier at `index` of the list; false when the
// index names none.
template <class List> bool DeleteZoneModifierAt(List& list, int index)
{
    POSITION pos = index >= 0 ? list.FindIndex(index) : nullptr;
    if (pos == nullptr)
        return false;
    // The list stores plain pointers, so removing the entry alone would not free the modifier. The
    // object is deleted while the position can still be read, and the entry is removed afterwards.
    delete list.GetAt(pos);
    list.RemoveAt(pos);
    return true;
}

} // namespace

void CZoneModifierDlg::OnDelete()
{
    // The upper bound matters because the selection is kept after a deletion. With three modifiers
    // and the last one deleted, the index is 2 and the count is 2, so a further Delete ends here.
    if (m_zone == nullptr || m_page == kPageZone || m_selected < 0 || m_selected >= ModifierCount(m_page))
        return;
    // Both arrays are indexed by the page, in the order slopes, widths, cut/fill from 1; entry 0
    // is a filler for the zone page, which has returned above. A change to the page constants must
    // be followed here and in OnClear.
    static const UINT ids[4] = { 0, 26356, 26357, 26358 };
    static const char* const texts[4] = { "", "Delete Selected ZoneSlope Modifier ?",
        "Delete Selected ZoneWidth Modifier ?", "Delete Selected ZoneCutFill Modifier ?" };
    if (CMessageDlg(LoadStr(26355, "Delete Modifier"), this).ConfirmBeforeLosing(LoadStr(ids[m_page], texts[m_page]))
        != 1)
        return;
    // The selection stays: a further Delete takes the modifier that moved
    // into its place.
    if (m_page == kPageSlopes)
        DeleteZoneModifierAt(m_zone->GetSlopeList(), m_selected);
    else if (m_page == kPageWidths)
        DeleteZoneModifierAt(m_zone->GetWidthList(), m_selected);
    else
        DeleteZoneModifierAt(m_zone->GetCutFillList(), m_selected);
    ShowPage();
    UpdateButtons();
}

void CZoneModifierDlg::OnClear()
{
    if (m_zone == nullptr || m_page == kPageZone)
        return;
    static const UINT ids[4] = { 0, 26360, 26361, 26362 };
    static const char* const texts[4] = { "", "Delete All ZoneSlope Modifiers?",
        "Delete All ZoneWidth Modifiers?", "Delete All ZoneCutFill Modifiers?" };
    // Any answer but 1 leaves the list alone. Even after a confirmed clear, the backup still lets
    // Cancel bring the modifiers back.
    if (CMessageDlg(LoadStr(26359, "Clear Zone Modifier"), this).ConfirmBeforeLosing(LoadStr(ids[m_page], texts[m_page]))
        != 1)
        return;
    if (m_page == kPageSlopes)
        m_zone->GetSlopeList().DeleteAll();
    else if (m_page == kPageWidths)
        m_zone->GetWidthList().DeleteAll();
    else
        m_zone->GetCutFillList().DeleteAll();
    ShowPage();
    UpdateButtons();
}

// There is nothing to write back, since each accepted entry is already in the zone.
void CZoneModifierDlg::OnOK()
{
    Close();
}

// Undoes everything since SetZone, including added and deleted modifiers. The restored modifiers
// are new objects, so a pointer to one taken earlier must not be used afterwards. Without a backup
// the zone is left as it is.
void CZoneModifierDlg::OnCancel()
{
    if (m_zone != nullptr && m_backup != nullptr) {
        // Lists empty on opening are empty again; the others become copies
        // of what they held.
        m_zone->GetSlopeList().DeleteAll();
        m_zone->GetWidthList().DeleteAll();
        m_zone->GetCutFillList().DeleteAll();
        m_zone->CopyFrom(*m_backup);
    }
    Close();
}

// Dropping the backup makes the zone's present state final. The dialog is hidden rather than
// destroyed, and the template editor is shown again and refreshed so that it reflects the edited
// zone.
void CZoneModifierDlg::Close()
{
    m_backup.reset();
    HideModeless();
    if (m_templateEditor != nullptr) {
        m_templateEditor->ShowModeless(1);
        m_templateEditor->RefreshView();
    }
}

void CZoneModifierDlg::OnPaint()
{
    // The arrangement is done while painting, and only when one was requested, so callers just set
    // m_arrange and invalidate. The request stays pending until the buttons and the grid exist.
    if (m_arrange == 1 && m_slopes != nullptr && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        const CRect before = client;
        ArrangeFrame(client);
        // The first arrangement places the window: measure it again.
        CRect placed;
        GetClientRect(&placed);
        if (placed != before) {
            client = placed;
            ArrangeFrame(client);
        }
        // Three equal columns with a gap of one pixel. A client width of 240 gives buttons 79 wide
        // at offsets 1, 81 and 161, the last ending exactly at 240.
        const int width = client.Width() / 3 - 1;
        CWnd* top[3] = { m_slopes.get(), m_cutFill.get(), m_widths.get() };
        CWnd* bottom[3] = { m_add.get(), m_clear.get(), m_delete.get() };
        for (int i = 0; i < 3; ++i) {
            const int x = client.left + 1 + i * (width + 1);
            if (top[i] != nullptr && top[i]->GetSafeHwnd() != nullptr)
                top[i]->MoveWindow(x, client.top + 2, width, 32);
            if (bottom[i] != nullptr && bottom[i]->GetSafeHwnd() != nullptr)
                bottom[i]->MoveWindow(x, client.bottom - 2 - 32, width, 32);
        }
        // The grid takes what the two button rows leave. With a client height of 200 it starts at
        // 36 and is 128 high, ending at 164, two pixels above the lower buttons at 166.
        m_grid->MoveWindow(
            client.left + 1, client.top + 2 + 32 + 2, client.Width() - 2, client.Height() - (2 * 32 + 8));
        if (road_editor::OnDesktop() || m_page == kPageZone)
            m_grid->ExpandColumnsToFit();
        // Clearing the request keeps later paints from moving the windows again, which would
        // itself cause more painting.
        m_arrange = 0;
    }
    // The default handling validates the window; without it the system would keep sending paint
    // messages.
    Default();
}
