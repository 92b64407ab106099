#include "exchange/CImportCoordsDlg.h"

#include "coordsys/CCoordSysConverter.h"
#include "exchange/CoordsDialogSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"
#include "platform/base/DateTime.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

DialogTemplate MakeImportCoordsTemplate()
{
    DialogTemplate t = CoordsDialogFrame(CImportCoordsDlg::IDD);
    t.cy = 150;
    t.AddItem("Static", "File Name", CImportCoordsDlg::IDC_FILE_NAME_LABEL, 5, 20, 40, 8, SS_LEFT);
    t.AddItem("Edit", "", CImportCoordsDlg::IDC_FILE_NAME, 48, 18, 84, 13,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY);
    t.AddItem("Button", "Browse for File...", CImportCoordsDlg::IDC_BROWSE, 134, 17, 30, 15,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "Field Delimiter", CImportCoordsDlg::IDC_DELIMITER_LABEL, 5, 36, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CImportCoordsDlg::IDC_DELIMITER, 70, 34, 94, 40,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "File Format", CImportCoordsDlg::IDC_FORMAT_LABEL, 5, 52, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CImportCoordsDlg::IDC_FORMAT, 70, 50, 94, 60,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Assigned Role", CImportCoordsDlg::IDC_ROLE_LABEL, 5, 68, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CImportCoordsDlg::IDC_ROLE, 70, 66, 94, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Button", "Write SP record to raw file", CImportCoordsDlg::IDC_WRITE_SP, 5, 84, 159, 12,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Overwrite Existing Coordinates", CImportCoordsDlg::IDC_OVERWRITE, 5, 98, 159, 12,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeImportCoordsTemplate);

const GnssDialogRow kImportCoordsRows[] = {
    { CImportCoordsDlg::IDC_FILE_NAME_LABEL, CImportCoordsDlg::IDC_FILE_NAME, CImportCoordsDlg::IDC_BROWSE },
    { CImportCoordsDlg::IDC_DELIMITER_LABEL, CImportCoordsDlg::IDC_DELIMITER },
    { CImportCoordsDlg::IDC_FORMAT_LABEL, CImportCoordsDlg::IDC_FORMAT },
    { CImportCoordsDlg::IDC_ROLE_LABEL, CImportCoordsDlg::IDC_ROLE },
    { 0, CImportCoordsDlg::IDC_WRITE_SP },
    { 0, CImportCoordsDlg::IDC_OVERWRITE },
};

// The coordinate system service, opened once per import and only when a
// line needs it.
class ImportConverter {
public:
    explicit ImportConverter(const CString& caption)
        : m_caption(caption)
    {
    }
    // Null when the service cannot be opened (the service has said why).
    CCoordSysConverter* Get()
    {
        if (!m_tried) {
            m_tried = true;
            CKestrelwickApp* app = GetApp();
            CGnssController* controller = app != nullptr ? app->GetGnssController() : nullptr;
            CCoordSysConverter* converter = controller != nullptr ? controller->GetConverter() : nullptr;
            if (converter != nullptr && converter->Open(m_caption) == 1) {
                // When the project's systems cannot be set the lines are
                // converted with what the service holds.
                converter->UseProjectSystems(1);
                m_converter = converter;
            }
        }
        return m_converter;
    }

private:
    CString m_caption;
    bool m_tried = false;
    CCoordSysConverter* m_converter = nullptr;
};

} // namespace

BEGIN_MESSAGE_MAP(CImportCoordsDlg, CXGDialog)
ON_BN_CLICKED(CImportCoordsDlg::IDC_BROWSE, OnBrowse)
ON_WM_PAINT()
END_MESSAGE_MAP()

CImportCoordsDlg::CImportCoordsDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CImportCoordsDlg::~CImportCoordsDlg() = default;

void CImportCoordsDlg::PadEmptyFields(CString& line)
{
    std::string text(line.c_str());
    PadEmptyAsciiFields(text);
    line = text.c_str();
}

void CImportCoordsDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILE_NAME, m_fileNameBox);
    DDX_Control(dx, IDC_DELIMITER, m_delimiterList);
    DDX_Control(dx, IDC_FORMAT, m_formatList);
    DDX_Control(dx, IDC_ROLE, m_roleList);
    DDX_Check(dx, IDC_OVERWRITE, m_overwrite);
    DDX_Check(dx, IDC_WRITE_SP, m_writeRaw);
}

BOOL CImportCoordsDlg::OnInitDialog()
{
    SetCaption(LoadStr(21401, "Import Coordinate File"));
    SetButton1(LoadStr(21409, "Import"));
    SetHelpTopic("ascii_coordinate_file_import.htm");
    CXGDialog::OnInitDialog();

    m_browse.SubclassDlgItem(IDC_BROWSE, this);
    m_browse.Configure(this, IDC_BROWSE, 0, LoadStr(21408, "Browse for File..."), FALSE, FALSE, 0, FALSE);
    m_browse.SetWindowText("...");
    FillDelimiterList(m_delimiterList, 21406, 21407);
    m_delimiterList.SelectValue(m_delimiter == ' ' ? 1 : 0, 1);
    FillFormatList(m_formatList, 21402);
    m_formatList.SelectValue(m_layout, 1);
    CKestrelwickApp* app = GetApp();
    for (int role = 1; role <= 7; ++role)
        m_roleList.AddItem(app != nullptr ? app->GetPointRoleName(role) : CString(), role);
    m_roleList.SelectValue(m_role, 1);
    m_fileNameBox.SetReadOnly(TRUE);
    m_fileNameBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    ShowInputPath();
    if (GetButton1() != nullptr)
        GetButton1()->EnableWindow(m_inputPath.IsEmpty() ? FALSE : TRUE);
    return TRUE;
}

void CImportCoordsDlg::OnPaint()
{
    if (IsArrangeRequested() && m_roleList.GetSafeHwnd() != nullptr) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        ArrangeCoordsRows(this, body, kImportCoordsRows, std::size(kImportCoordsRows));
        // The path gets the room; the browse button is a small one at its end.
        CRect name, browse;
        m_fileNameBox.GetWindowRect(&name);
        ScreenToClient(&name);
        m_browse.GetWindowRect(&browse);
        ScreenToClient(&browse);
        const int width = std::min(36, browse.Width());
        m_browse.MoveWindow(browse.right - width, browse.top, width, browse.Height(), TRUE);
        m_fileNameBox.MoveWindow(name.left, name.top, browse.right - width - 2 - name.left, name.Height(), TRUE);
    }
    CXGDialog::OnPaint();
}

void CImportCoordsDlg::OnBrowse()
{
    CFileBrowserDlg browser(this);
    browser.SetCaption(GetCaption());
    browser.SetHelpTopic(GetHelpTopic());
    browser.SetMode(CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_PREVIEW);
    browser.SetFolder(m_folder);
    browser.SetFilter("*.*");
    if (browser.DoModal() != IDOK)
        return;
    m_folder = browser.GetFolder();
    m_inputPath = browser.GetPath();
    ShowInputPath();
    // With a file chosen, importing it is what the user came for.
    if (GetButton1() != nullptr) {
        GetButton1()->EnableWindow(TRUE);
        GetButton1()->SetFocus();
    }
}

void CImportCoordsDlg::ShowInputPath()
{
    m_fileNameBox.SetWindowText(m_inputPath);
    // The end of a long path is the part that tells files apart.
    const int end = m_inputPath.GetLength();
    m_fileNameBox.SetSel(end, end);
}

void CImportCoordsDlg::OnOK()
{
    // The Import button stays disabled until a file is chosen; Enter must
    // not start an import without one either.
    if (m_inputPath.IsEmpty())
        return;
    UpdateData(TRUE);
    m_layout = std::max(m_formatList.GetCurSel(), 0);
    m_delimiter = m_delimiterList.GetCurSel() == 1 ? ' ' : ',';
    const int role = m_roleList.GetSelectedValue();
    m_role = role >= 1 && role <= 7 ? role : 6;
    const int count = ReadCoordinateFile();
    // The next point ID moves past the IDs the file brought in.
    if (count > 0)
        if (CKestrelwickApp* app = GetApp())
            app->GetSetupManager()->SetNextPointId("", 0);
    CString text;
    text.Format(LoadFormatStr(22006, "%d points imported."), count);
    // An import that stopped short says where and why, so that the count is
    // not taken for the whole file's.
    if (!m_stopReason.IsEmpty())
        text += "\n" + m_stopReason;
    if (m_outsideRange > 0) {
        CString outside;
        outside.Format(LoadFormatStr(21410, "\n%d of them lie outside the coordinate system's useful range."),
            m_outsideRange);
        text += outside;
    }
    CMessageDlg box(GetCaption(), this);
    box.ShowOk(text);
    CXGDialog::OnOK();
}

bool CImportCoordsDlg::AskToContinue(int lineNumber, const CString& reason)
{
    CString text;
    text.Format(LoadFormatStr(25110, "Point on line %d not imported.\nContinue with importing?"), lineNumber);
    // Why the point database refused it, where it says (an ID it cannot keep).
    const int lineEnd = text.Find('\n');
    if (!reason.IsEmpty() && lineEnd >= 0)
        text = text.Left(lineEnd + 1) + reason + text.Mid(lineEnd);
    CMessageDlg box(LoadStr(25111, "Import Coordinates"), GetSafeHwnd() != nullptr ? this : nullptr);
    return box.AskYesNo(text) == 1;
}

bool CImportCoordsDlg::CommitRawBatch(CRawFile* raw, bool rawRecords, CCgPoints* collection, int autoFlush,
    std::vector<CPointStoreUndo>* batch, CString* tableProblem, std::vector<CString>* standing)
{
    // The table's commit first: a batch it cannot commit is off the table
    // again, and its raw records are dropped unwritten. Then the raw
    // records; when they cannot be written the table's points are put
    // back. The next batch starts on both.
    const bool ours = collection != nullptr && autoFlush == 1;
    const bool committed = !ours || collection->SetAutoFlush(1) == 1;
    if (!committed && tableProblem != nullptr)
        *tableProblem = collection->GetPointTable().GetWriteProblem();
    // Without raw records the batch holds at most the import's note, whose
    // refusal the raw file reports itself: the table's commit decides.
    bool written = false;
    if (committed)
        written = raw->EndBatch() == 1 || !rawRecords;
    else
        raw->DropBatch();
    CPointDatabase* database = GetAppPointDatabase();
    if (!written && batch != nullptr && database != nullptr) {
        // Last first: a point the batch stored twice gets back what it had
        // before the batch.
        for (auto it = batch->rbegin(); it != batch->rend(); ++it)
            if (it->PutBack(*database) != 1 && standing != nullptr)
                standing->insert(standing->begin(), it->GetId());
    }
    if (batch != nullptr)
        batch->clear();
    if (ours)
        collection->SetAutoFlush(0);
    raw->BeginBatch();
    return written;
}

int CImportCoordsDlg::ReadCoordinateFile()
{
    m_outsideRange = 0;
    m_stopReason.Empty();
    AsciiLineReader reader;
    if (m_inputPath.IsEmpty() || !reader.Open(m_inputPath))
        return 0;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = GetAppPointDatabase();
    if (app == nullptr || database == nullptr)
        return 0;
    CCgPoints* collection = database->GetCollection();
    const int autoFlush = collection != nullptr ? collection->GetAutoFlush() : 1;
    if (collection != nullptr)
        collection->SetAutoFlush(0);
    CRawFile* raw = app->GetRawFile();
    raw->Open(1);
    // The records go to the disk a batch of points at a time with one sync,
    // each batch before the point table's commit of the same points: a sync
    // per point would take the import many times longer, and an import cut
    // short (killed, the disk full) leaves in the table at most one batch of
    // points that the raw file does not record. The import's note goes
    // first, on its own.
    raw->BeginBatch();
    raw->WriteNote(CString("Import Coordinate File: ") + m_inputPath);
    const int timeStamp = raw->GetTimeStamp();
    if (timeStamp == 1)
        raw->WriteJobRecord(0);
    raw->SetTimeStamp(0);
    CString tableProblem;
    // Points of a refused batch that the table could not take back either.
    std::vector<CString> standing;
    bool rawFailed = m_writeRaw == 1 && !CommitRawBatch(raw, m_writeRaw == 1, collection, autoFlush, nullptr, &tableProblem);
    // The points of the batch not yet committed, and the line it began at.
    std::vector<CPointStoreUndo> batch;
    int batchFirstLine = 1;

    const CString caption = GetCaption().IsEmpty() ? LoadStr(21401, "Import Coordinate File") : GetCaption();
    auto progress = std::make_unique<CProgressWindow>(static_cast<CWnd*>(GetAppMainFrame()), caption, 0, 1);
    const int64_t size = reader.GetFileSize();
    progress->SetRange(0, static_cast<int>(std::min<int64_t>(size, 0x7fffffff)), 1);
    const int64_t interval = size / 20;

    CUnitsSettings* units = app->GetUnitsSettings();
    AsciiCoordinateFormat format;
    format.layout = m_layout;
    format.delimiter = m_delimiter;
    format.coordinateOrder = units->GetCoordinateOrder();
    auto toMetres = [units](double value) {
        return cogo_is_valid(value) ? units->ConvertDistance(value, 0, CUnitsSettings::kUnitMetre) : value;
    };
    auto toProject = [units](double metres) {
        return cogo_is_valid(metres) ? units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0) : metres;
    };
    ImportConverter converter(caption);

    std::string line;
    constexpr int kSampleLines = 1024;
    // Lines are read and parsed a few dozen ahead of their storing, and the
    // point index reads the places of their IDs all at once: the index of a
    // large project lies far beyond the cache, and the look-ups' waits on
    // memory then overlap instead of coming one by one. Parsing changes
    // nothing, so the points are stored, and bad lines asked about, in the
    // file's order as before.
    constexpr size_t kAhead = 32;
    std::vector<AsciiCoordinateLine> ahead(kAhead);
    std::vector<int64_t> bytesAfter(kAhead, 0);
    std::vector<const char*> ids(kAhead, nullptr);
    int lineNumber = 0;
    int stored = 0;
    int64_t sinceUpdate = 0;
    int64_t lastBytes = 0;
    if (format.HasHeader())
        reader.Next(line);
    bool firstData = true;
    bool stop = rawFailed;
    while (!stop) {
        size_t count = 0;
        while (count < kAhead && reader.Next(line)) {
            // Blank lines are no lines of the file.
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            ParseAsciiCoordinateLine(line, format, ahead[count]);
            // A line longer than any record of the format is refused as
            // such, as soon as that length is passed.
            if (reader.LastLineTooLong())
                ahead[count].bad = true;
            bytesAfter[count] = reader.GetBytesRead();
            ids[count] = ahead[count].point.id;
            ++count;
        }
        if (count == 0)
            break;
        database->FetchPointIds(ids.data(), count);
        for (size_t i = 0; i < count; ++i) {
            AsciiCoordinateLine& parsed = ahead[i];
            sinceUpdate += bytesAfter[i] - lastBytes;
            lastBytes = bytesAfter[i];
            ++lineNumber;
            if (lineNumber == kSampleLines) {
                // The lines read so far tell about how many the rest of the
                // file holds: the points' index makes room for them all at
                // once instead of growing by copies.
                const int64_t read = std::max<int64_t>(bytesAfter[i], 1);
                const int64_t expected = (size - read) * kSampleLines / read;
                if (expected > 0)
                    database->ReservePoints(static_cast<size_t>(expected + expected / 16));
            }
            // A header line in a file of a layout without one names the
            // fields.
            if (firstData) {
                firstData = false;
                if (CString(parsed.point.id).CompareNoCase("ID") == 0 && !cogo_is_valid(parsed.point.north)
                    && !cogo_is_valid(parsed.point.east) && parsed.fields >= 3) {
                    --lineNumber;
                    continue;
                }
            }
            cogo_point_rec& record = parsed.point;
            // A point the point table would keep less of (a text longer
            // than its field, a coordinate it stores blank) is not stored.
            bool bad = parsed.bad || parsed.fields < 3 || !CPointTable::HoldsWhole(record);
            bool outside = false;
            if (!bad && format.IsExtended() && parsed.NeedsGridFromGeodetic()) {
                CCoordSysConverter* service = converter.Get();
                double north = 0.0, east = 0.0, elevation = 0.0;
                const int result = service == nullptr
                    ? CCoordSysConverter::kFailed
                    : service->GeodeticToGrid(parsed.gnss.latitude, parsed.gnss.longitude,
                        toMetres(parsed.gnss.height), &north, &east, &elevation);
                if (result == CCoordSysConverter::kFailed) {
                    bad = true;
                } else {
                    outside = result == CCoordSysConverter::kOutsideRange;
                    record.north = toProject(north);
                    record.east = toProject(east);
                    record.elevation = toProject(elevation);
                }
            }
            if (bad) {
                if (!AskToContinue(lineNumber)) {
                    stop = true;
                    break;
                }
                continue;
            }
            // A point replaced is written as the crew's edit: processing
            // never lets a plain store record replace an observed or
            // adjusted point.
            CCgPoint* replaced = m_overwrite == 1 ? database->FindPoint(record.id) : nullptr;
            // Kept also without raw records: a batch the table refuses to
            // commit is taken back out of the project.
            CPointStoreUndo kept(*database, record.id);
            if (database->StorePoint(&record, m_overwrite == 1 ? 1 : 0, 0, m_role, 1, 0, 0, 0, 0, 0) != 1) {
                CString reason, hint, detail;
                database->GetLastError(reason, hint, detail);
                if (!hint.IsEmpty())
                    reason += " " + hint;
                if (!AskToContinue(lineNumber, reason)) {
                    stop = true;
                    break;
                }
                continue;
            }
            if (!parsed.HasGeodetic()) {
                if (m_writeRaw == 1)
                    raw->WriteStoredPoint(&record, replaced != nullptr ? 1 : 0);
            } else {
                if (CCgPoint* point = database->FindPoint(record.id))
                    point->SetGnssData(parsed.gnss.latitude, parsed.gnss.longitude, toMetres(parsed.gnss.height),
                        toMetres(parsed.gnss.latitudeStdDev), toMetres(parsed.gnss.longitudeStdDev),
                        toMetres(parsed.gnss.heightStdDev));
                if (m_writeRaw == 1) {
                    SYSTEMTIME now;
                    GetLocalTime(&now);
                    RawGnssEpoch epoch {};
                    epoch.time = now.wHour * 10000.0 + now.wMinute * 100.0 + now.wSecond;
                    epoch.latitude = parsed.gnss.latitude;
                    epoch.longitude = parsed.gnss.longitude;
                    epoch.height = parsed.gnss.height;
                    epoch.sdNorth = parsed.gnss.latitudeStdDev;
                    epoch.sdEast = parsed.gnss.longitudeStdDev;
                    epoch.sdVertical = parsed.gnss.heightStdDev;
                    raw->WriteEpoch(epoch);
                    raw->WriteGnssStorePoint(&record);
                    // Processing stores a GNSS point over no observed one:
                    // the replaced point follows as the crew's edit.
                    if (replaced != nullptr)
                        raw->WriteEditedPoint(replaced);
                }
            }
            ++stored;
            if (outside)
                ++m_outsideRange;
            batch.push_back(std::move(kept));
            if (static_cast<int>(batch.size()) >= kRawBatchPoints) {
                const int taken = static_cast<int>(batch.size());
                if (!CommitRawBatch(raw, m_writeRaw == 1, collection, autoFlush, &batch, &tableProblem, &standing)) {
                    stored -= taken - static_cast<int>(standing.size());
                    rawFailed = true;
                    stop = true;
                    break;
                }
                batchFirstLine = lineNumber + 1;
            }
            if (sinceUpdate > interval) {
                sinceUpdate = 0;
                progress->SetPos(static_cast<int>(std::min<int64_t>(bytesAfter[i], 0x7fffffff)));
                progress->PumpMessages();
                if (progress->IsCancelled()) {
                    m_stopReason.Format("The import was cancelled after line %d.", lineNumber);
                    stop = true;
                    break;
                }
            }
        }
    }
    reader.Close();
    raw->SetTimeStamp(timeStamp);
    // The last batch's records before the table's commit of its points (the
    // commit's result counts without raw records too).
    if (!rawFailed) {
        const int taken = static_cast<int>(batch.size());
        if (!CommitRawBatch(raw, m_writeRaw == 1, collection, autoFlush, &batch, &tableProblem, &standing)) {
            stored -= taken - static_cast<int>(standing.size());
            rawFailed = true;
        }
    }
    raw->EndBatch();
    if (rawFailed) {
        const bool table = !tableProblem.IsEmpty();
        CString reason = table ? tableProblem : raw->GetWriteFailureReason();
        m_stopReason.Format("The import stopped at line %d: the %s could not be written%s%s. No point from "
                            "that line on was stored.",
            batchFirstLine, table ? "point table" : "raw file", reason.IsEmpty() ? "" : ": ", reason.c_str());
        if (!standing.empty()) {
            // What the files hold comes first: these stand in the table
            // (and are counted imported) while the raw file lacks them.
            CString ids;
            for (size_t i = 0; i < standing.size(); ++i)
                ids += (i > 0 ? ", " : "") + standing[i];
            CString first;
            first.Format("%s %s %s stored in the point table but not in the raw file, which could not be written, "
                         "and could not be taken back. ",
                standing.size() == 1 ? "Point" : "Points", ids.c_str(), standing.size() == 1 ? "is" : "are");
            m_stopReason = first + m_stopReason;
        }
    }
    if (collection != nullptr)
        collection->SetAutoFlush(autoFlush);
    raw->Close();
    progress.reset();
    // The points went in without the surface built from them: it is built
    // again once, so what it shows and what a volume uses include them.
    if (stored > 0)
        database->RefreshSurface();
    return stored;
}
