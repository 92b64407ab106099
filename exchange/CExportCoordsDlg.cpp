/*
 * Collects export settings in a dialog and writes the project's points as text lines in ID order.
 * OnInitDialog shows the members in the controls; OnOK takes them back, asks for a path and calls
 * WriteCoordinateFile. That method works from the members alone, so it can also run without a
 * dialog window once the setters have been called. Lines gather in a buffer that is appended piece
 * by piece to an atomic writer and take effect with its commit. A point list other than "all" goes
 * through range state held outside the class, so it has to be parsed, queried and cleared in that
 * order.
 */
#include "exchange/CExportCoordsDlg.h"

#include "exchange/CoordsDialogSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_range.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/AtomicFileWriter.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <utility>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Rows are 16 units apart, and each control starts 2 units above its label (18 against 20, 34
// against 36), so that the label lines up with the text inside the control.
DialogTemplate MakeExportCoordsTemplate()
{
    DialogTemplate t = CoordsDialogFrame(CExportCoordsDlg::IDD);
    t.AddItem("Static", "Point List", CExportCoordsDlg::IDC_POINT_LIST_LABEL, 5, 20, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CExportCoordsDlg::IDC_POINT_LIST, 70, 18, 90, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Precision", CExportCoordsDlg::IDC_PRECISION_LABEL, 5, 36, 60, 8, SS_LEFT);
    // A combo box's height includes its dropped list, hence 80 here although the next row starts
    // 16 units lower.
    t.AddItem("ComboBox", "", CExportCoordsDlg::IDC_PRECISION, 70, 34, 90, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Field Delimiter", CExportCoordsDlg::IDC_DELIMITER_LABEL, 5, 52, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CExportCoordsDlg::IDC_DELIMITER, 70, 50, 90, 40,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "File Format", CExportCoordsDlg::IDC_FORMAT_LABEL, 5, 68, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CExportCoordsDlg::IDC_FORMAT, 70, 66, 90, 60,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeExportCoordsTemplate);

// Label and control pairs, top to bottom as in the template. OnPaint hands them to the row
// arranger, so a control added to the template needs its pair here as well.
const GnssDialogRow kExportCoordsRows[] = {
    { CExportCoordsDlg::IDC_POINT_LIST_LABEL, CExportCoordsDlg::IDC_POINT_LIST },
    { CExportCoordsDlg::IDC_PRECISION_LABEL, CExportCoordsDlg::IDC_PRECISION },
    { CExportCoordsDlg::IDC_DELIMITER_LABEL, CExportCoordsDlg::IDC_DELIMITER },
    { CExportCoordsDlg::IDC_FORMAT_LABEL, CExportCoordsDlg::IDC_FORMAT },
};

// Lines are handed to the file in pieces of about this size.
constexpr size_t kExportPiece = 1 << 20;

// The project's points in the point table's order (by ID). A project
// without table is ordered here as the table's index would order it.
std::vector<CCgPoint*> ExportPointsInIdOrder(CPointDatabase& database)
{
    std::vector<CCgPoint*> points;
    CCgPoints* collection = database.GetCollection();
    if (collection == nullptr)
        return points;
    if (collection->HasOpenTable()) {
        CPointTable& table = collection->GetPointTable();
        // The table supplies the order and the names; the pointers returned are the database's own
        // points, looked up by name. A row that cannot be read, or whose name finds no point, is
        // passed over.
        CCgPoint scratch;
        for (int more = table.GoTop(); more == 1; more = table.Next()) {
            if (table.ReadRecord(&scratch) != 1)
                continue;
            if (CCgPoint* point = database.FindPoint(scratch.GetName()))
                points.push_back(point);
        }
        return points;
    }
    // Each name taken once: the sort compares a million names twenty times.
    std::vector<std::pair<CString, CCgPoint*>> named;
    for (const auto& entry : collection->GetPointMap())
        if (entry.second != nullptr)
            named.emplace_back(entry.second->GetName(), entry.second);
    const CPointIdSeq& ids = database.GetIdSeq();
    // The comparison has to stay a strict "less than": std::sort requires equal IDs to compare
    // false both ways.
    std::sort(named.begin(), named.end(), [&ids](const auto& a, const auto& b) {
        return ids.CompareIds(a.first.c_str(), b.first.c_str()) < 0;
    });
    points.reserve(named.size());
    for (const auto& entry : named)
        points.push_back(entry.second);
    return points;
}

} // namespace

BEGIN_MESSAGE_MAP(CExportCoordsDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CExportCoordsDlg::CExportCoordsDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_pointList(LoadStr(21321, "All"))
{
}

CExportCoordsDlg::~CExportCoordsDlg() = default;

// The point list travels as text through this exchange. The three combo boxes are merely bound
// here; their values are set in OnInitDialog and read in OnOK.
void CExportCoordsDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_POINT_LIST, m_pointListBox);
    DDX_Control(dx, IDC_PRECISION, m_precisionList);
    DDX_Control(dx, IDC_DELIMITER, m_delimiterList);
    DDX_Control(dx, IDC_FORMAT, m_formatList);
    DDX_Text(dx, IDC_POINT_LIST, m_pointList);
    // The length check must directly follow the exchange of the same control, because MFC
    // validation acts on the control exchanged last.
    DDV_MaxChars(dx, m_pointList, 100);
}

BOOL CExportCoordsDlg::OnInitDialog()
{
    SetCaption(LoadStr(21322, "Export Coordinate File"));
    SetButton1(LoadStr(21329, "Export"));
    SetHelpTopic("ascii_coordinate_file_export.htm");
    // The base call runs the data exchange that binds the combo members to their windows, so the
    // lists are filled after it.
    CXGDialog::OnInitDialog();

    // Each item's value is its number of decimals, 0 to 6, so the selected value can be used as
    // the precision without a lookup.
    for (int decimals = 0; decimals <= 6; ++decimals) {
        CString text;
        text.Format("%d", decimals);
        m_precisionList.AddItem(text, decimals);
    }
    m_precisionList.SelectValue(m_precision, 1);
    FillDelimiterList(m_delimiterList, 21323, 21324);
    // Value 1 stands for the space and 0 for the comma, the same coding OnOK reads back. A
    // delimiter other than a space is shown as the comma.
    m_delimiterList.SelectValue(m_delimiter == ' ' ? 1 : 0, 1);
    FillFormatList(m_formatList, 21325);
    m_formatList.SelectValue(m_layout, 1);
    m_pointListBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    return TRUE;
}

void CExportCoordsDlg::OnPaint()
{
    // A paint can arrive before the controls are bound. The format list is bound last in
    // DoDataExchange, so once it has a window the other controls have theirs too.
    if (IsArrangeRequested() && m_formatList.GetSafeHwnd() != nullptr) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        ArrangeCoordsRows(this, body, kExportCoordsRows, std::size(kExportCoordsRows));
    }
    CXGDialog::OnPaint();
}

void CExportCoordsDlg::OnOK()
{
    UpdateData(TRUE);
    // A negative value from a list without a usable selection becomes 0, so -1 is stored as layout
    // 0; the precision is treated alike.
    m_layout = std::max(m_formatList.GetSelectedValue(), 0);
    m_precision = std::max(m_precisionList.GetSelectedValue(), 0);
    m_delimiter = m_delimiterList.GetSelectedValue() == 1 ? ' ' : ',';
    AsciiCoordinateFormat chosen;
    chosen.layout = m_layout;
    if (m_delimiter == ' ' && chosen.IsExtended()) {
        // Empty fields and blanks inside texts would shift the fields of
        // this layout when read back.
        CMessageDlg box(GetCaption(), this);
        if (box.AskYesNo(LoadStr(21330,
                "The Extended layout separated by spaces cannot keep empty fields or texts with blanks in "
                "place.\nUse Comma as the field delimiter?"))
            == 1) {
            m_delimiter = ',';
            // The list is changed along with the member because the dialog stays open if the file
            // browser is cancelled. The next OK reads the list again and would otherwise repeat
            // the question.
            m_delimiterList.SelectValue(0, 1);
        }
    }

    CFileBrowserDlg browser(this);
    browser.SetCaption(GetCaption());
    browser.SetHelpTopic(GetHelpTopic());
    browser.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    browser.SetFolder(m_folder);
    browser.SetFilter("*.*");
    browser.SetFileName(m_outputPath);
    // Cancelling the browser returns to the open dialog with nothing written; the settings just
    // read stay in the members.
    if (browser.DoModal() != IDOK)
        return;
    m_outputPath = browser.GetPath();
    const int count = WriteCoordinateFile();
    CString text;
    text.Format(LoadFormatStr(22009, "%d points exported."), count);
    CMessageDlg box(GetCaption(), this);
    box.ShowOk(text);
    // Closing comes last, since the browser and the message boxes above use this dialog as their
    // parent.
    CXGDialog::OnOK();
}

int CExportCoordsDlg::WriteCoordinateFile()
{
    const CString errorCaption = LoadStr(25117, "Export Coordinates");
    // Without a dialog window the message gets no parent, which lets the writer report errors when
    // it is called on its own.
    auto reportError = [this, &errorCaption] {
        CString text;
        text.Format(LoadFormatStr(25118, "Error writing file %s."), m_outputPath.c_str());
        if (!m_outputPath.IsEmpty())
            text += "\n" + UnsavedFileText(m_outputPath);
        CMessageDlg box(errorCaption, GetSafeHwnd() != nullptr ? this : nullptr);
        box.ShowOk(text);
    };
    AtomicFileWriter file;
    // The file is opened before any points are gathered, so an unusable path ends the run early.
    // An empty path is caught first and never reaches Open.
    if (m_outputPath.IsEmpty() || !file.Open(m_outputPath)) {
        reportError();
        return 0;
    }
    CPointDatabase* database = GetAppPointDatabase();
    std::vector<CCgPoint*> points;
    if (database != nullptr)
        points = ExportPointsInIdOrder(*database);

    CWnd* frame = static_cast<CWnd*>(GetAppMainFrame());
    auto progress = std::make_unique<CProgressWindow>(frame, GetCaption(), 0, 1);
    progress->SetPos(0);
    // The range takes an int, so a larger point count is capped at 0x7fffffff instead of turning
    // negative.
    progress->SetRange(0, static_cast<int>(std::min<size_t>(points.size(), 0x7fffffff)), 1);
    progress->PumpMessages();

    // The constructor's default text comes from a different string resource. The two must agree
    // apart from case, or the default would be parsed as a range.
    const bool all = m_pointList.CompareNoCase(LoadStr(25114, "all")) == 0;
    if (!all)
        cogo_range_parse(0, m_pointList);

    CUnitsSettings* units = GetAppUnitsSettings();
    AsciiCoordinateFormat format;
    format.layout = m_layout;
    format.delimiter = m_delimiter;
    format.coordinateOrder = units != nullptr ? units->GetCoordinateOrder() : 1;
    // Lengths arrive in metres. Without unit settings they are written unchanged.
    auto toProject = [units](double metres) {
        return units != nullptr ? units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0) : metres;
    };

    std::string piece;
    // The buffer is flushed after the line that takes it past the limit, so it overshoots by up to
    // one line. The extra 4096 bytes leave room for that without a reallocation.
    piece.reserve(kExportPiece + 4096);
    int count = 0;
    int leftOut = 0;
    CString firstLeftOut;
    int textsLeftOut = 0;
    CString firstTextsLeftOut;
    bool failed = false;
    // The bar moves in about 200 steps, however many points there are.
    const size_t stride = std::max<size_t>(1, points.size() / 200);
    cogo_point_rec record;
    for (CCgPoint* point : points) {
        // The record is refilled first because the range test and both layout checks below read
        // it.
        point->ToCogoPoint(&record);
        if (!all && cogo_range_contains(record.id) == 0)
            continue;
        // An ID the layout cannot carry would read back as another point
        // (the rest of the line its description).
        if (!AsciiLayoutCarriesId(record.id, format)) {
            // The old value is tested before the increment, so the ID kept for the message is that
            // of the first point left out.
            if (leftOut++ == 0)
                firstLeftOut = record.id;
            continue;
        }
        // Texts it cannot carry would read back as other texts.
        if (!AsciiLayoutCarriesTexts(record, format)) {
            if (textsLeftOut++ == 0)
                firstTextsLeftOut = record.id;
            continue;
        }
        // Writing the header with the first accepted point leaves an export without points free of
        // a lone header.
        if (count == 0)
            piece += FormatAsciiHeader(format);
        AsciiGnssValues gnss;
        const bool hasGnss = point->HasGnssData() == 1;
        // Latitude and longitude pass through as they are, while the height and the three
        // deviations are converted as lengths. A point without GNSS data passes a null pointer
        // instead.
        if (hasGnss)
            gnss = { point->GetLatitude(), point->GetLongitude(), toProject(point->GetHeight()),
                toProject(point->GetLatitudeStdDev()), toProject(point->GetLongitudeStdDev()),
                toProject(point->GetHeightStdDev()) };
        AppendAsciiCoordinateLine(piece, record, hasGnss ? &gnss : nullptr, format, m_precision);
        if (piece.size() >= kExportPiece) {
            if (!file.Append(piece)) {
                failed = true;
                break;
            }
            piece.clear();
        }
        ++count;
        // With 1000 points the stride is 5, so the bar moves at 5, 10, 15 and so on; with 150 the
        // division gives 0, which is raised to 1 to keep the modulo valid. Points passed over are
        // not counted, so a short point list leaves the bar part way.
        if (static_cast<size_t>(count) % stride == 0) {
            progress->SetPos(count);
            progress->PumpMessages();
            if (progress->IsCancelled())
                break;
        }
    }
    // The last, partly filled piece goes out here. An earlier failure skips both this append and
    // the commit.
    if (!failed && !piece.empty() && !file.Append(piece))
        failed = true;
    if (!failed && !file.Commit())
        failed = true;
    // No path returns between the parse and this point; a return added there would leave the range
    // set for later users.
    if (!all)
        cogo_range_clear();
    progress.reset();
    if (failed) {
        file.Abandon();
        reportError();
        return 0;
    }
    // Reached after a successful commit. A point failing both checks is counted under its ID
    // alone, since the loop moves on before testing its texts.
    if (leftOut > 0 || textsLeftOut > 0) {
        CString text;
        if (leftOut > 0)
            text.Format(LoadFormatStr(25131,
                            "%d point(s) not exported: the Standard layout cannot carry their IDs, which hold the "
                            "delimiter or a blank at an end (the first: '%s'). An Extended layout carries them."),
                leftOut, firstLeftOut.c_str());
        if (textsLeftOut > 0) {
            CString texts;
            texts.Format(LoadFormatStr(25132,
                             "%d point(s) not exported: the Standard layout cannot carry their descriptions and "
                             "notes, which would read back as other texts (a description holding ':', a note "
                             "without a description; the first: '%s'). An Extended layout carries them."),
                textsLeftOut, firstTextsLeftOut.c_str());
            text = text.IsEmpty() ? texts : text + "\n\n" + texts;
        }
        CMessageDlg box(errorCaption, GetSafeHwnd() != nullptr ? this : nullptr);
        box.ShowOk(text);
    }
    return count;
}
