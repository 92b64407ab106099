#include "records/CFigureTable.h"

#include "foundation/FieldText.h"
#include "foundation/cogo_fcf.h"
#include "records/CFigureDatabase.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include "platform/dbf/DbfTable.h"
#include "platform/dbf/Index4.h"

#include <climits>
#include <cstdio>

namespace {

constexpr int kIdWidth = 32;

const FIELD4INFO kFigureFields[] = {
    { "FIG_NUM", 'N', 16, 0 },
    { "NODE_NUM", 'N', 16, 0 },
    { "NODE_TYPE", 'N', 2, 0 },
    { "NODE_ID", 'C', kIdWidth, 0 },
    { "CODE", 'C', 32, 0 },
    { "DESC", 'C', 32, 0 },
    { "GRP_NUM", 'N', 16, 0 },
    { "FIG_TYPE", 'N', 2, 0 },
    { "STATUS", 'N', 1, 0 },
    { nullptr, 0, 0, 0 },
};

const TAG4INFO kFigureTags[] = {
    { "SEGMENT_TAG", "STR(FIG_NUM,16,0) + STR(NODE_NUM,16,0)", ".NOT. DELETED()", 0, 0 },
    { "PNTID_TAG", "NODE_ID", ".NOT. DELETED()", 0, 0 },
    { "RAD_TAG", "NODE_TYPE", "NODE_TYPE=1 .OR. NODE_TYPE=2 .AND. .NOT. DELETED()", 0, 0 },
    { nullptr, nullptr, nullptr, 0, 0 },
};

// No engine message of its own, every append on the disk before the header
// counts it, and other programs may read the table but not write it.
void SetTableOptions(Code4& cb)
{
    cb.errOpen = 0;
    cb.errCreate = 0;
    cb.readOnly = 0;
    cb.fileFlush = 1;
    cb.accessMode = OPEN4DENY_WRITE;
}

long FieldLong(const Field4& field)
{
    return field.isValid() ? field.getLong() : 0;
}

// A number field's value, or -1 when an int cannot hold it (the numeric
// fields are 16 digits wide): a value cut down to an int would read as
// another figure's or node's number.
int FieldInt(const Field4& field)
{
    const long value = FieldLong(field);
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
}

} // namespace

// Every call into the engine that may write goes through one of these: the
// engine stays silent (the context is shared with the other tables, so its
// setting is put back), and a write it could not make is noted on the table,
// including a pending row that a move drops without saying so to its caller.
class FigureEngineScope {
public:
    explicit FigureEngineScope(CFigureTable& table)
        : m_table(table)
        , m_cb(table.m_openContext)
    {
        if (m_cb == nullptr || m_table.m_engineDepth++ > 0)
            return;
        m_table.m_savedErrOff = m_cb->errOff;
        m_cb->errOff = 1;
        m_cb->errorSet(0);
    }
    ~FigureEngineScope()
    {
        if (m_cb == nullptr || --m_table.m_engineDepth > 0)
            return;
        if (m_cb->errorCode() == e4write) {
            m_table.m_writeFailed = true;
            // The engine names the file in front of its reason.
            std::string reason = m_cb->errorText();
            const size_t named = reason.find(".dbf: ");
            if (named != std::string::npos)
                reason.erase(0, named + 6);
            m_table.m_writeFailureReason = reason.c_str();
        }
        m_cb->errOff = m_table.m_savedErrOff;
    }
    // A write failed since the outermost scope began.
    bool WriteFailed() const { return m_cb != nullptr && m_cb->errorCode() == e4write; }
    FigureEngineScope(const FigureEngineScope&) = delete;
    FigureEngineScope& operator=(const FigureEngineScope&) = delete;

private:
    CFigureTable& m_table;
    Code4* m_cb;
};

CFigureTable::CFigureTable() = default;

CFigureTable::CFigureTable(Code4* context)
    : m_context(context)
{
}

CFigureTable::~CFigureTable()
{
    Close();
}

Code4* CFigureTable::Context()
{
    if (m_context != nullptr)
        return m_context;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return nullptr;
    CDbfContext* context = app->GetDbfContext();
    return context != nullptr ? &context->GetCode4() : nullptr;
}

int CFigureTable::Open(const CString& path)
{
    Code4* cb = Context();
    if (cb == nullptr || path.IsEmpty())
        return 0;
    Data4 previous = cb->data(kAlias);
    if (previous.isValid())
        previous.close();
    Close();
    m_writeFailed = false;
    m_openContext = cb;
    SetTableOptions(*cb);
    int opened = m_data.open(*cb, path);
    if (opened < 0 || m_data.readOnly()) {
        // A table that only opens read-only could not take the changes that
        // every edit writes through.
        Close();
        return 0;
    }
    // An index made here is built from the rows just read; only one the
    // table already had is rebuilt.
    Index4 index;
    bool built = false;
    if (index.open(m_data) != r4success) {
        if (index.create(m_data, kFigureTags) != r4success) {
            Close();
            return 0;
        }
        built = true;
    }
    if (!BindFields() || (!built && m_data.reindex() < 0)) {
        Close();
        return 0;
    }
    SelectSegmentOrder();
    m_data.alias(kAlias);
    return 1;
}

int CFigureTable::Create(const CString& path)
{
    Code4* cb = Context();
    if (cb == nullptr || path.IsEmpty() || m_data.isValid())
        return 0;
    m_writeFailed = false;
    m_openContext = cb;
    SetTableOptions(*cb);
    const int safety = cb->safety;
    cb->safety = 0;
    const int created = m_data.create(*cb, path, kFigureFields, kFigureTags);
    cb->safety = safety;
    if (created < 0 || !BindFields()) {
        Close();
        return 0;
    }
    m_data.reindex();
    SelectSegmentOrder();
    return 1;
}

int CFigureTable::BindFields()
{
    if (!m_data.isValid())
        return 0;
    if (m_figNum.init(m_data, "FIG_NUM") < 0 || m_nodeNum.init(m_data, "NODE_NUM") < 0
        || m_nodeType.init(m_data, "NODE_TYPE") < 0 || m_nodeId.init(m_data, "NODE_ID") < 0
        || m_code.init(m_data, "CODE") < 0 || m_desc.init(m_data, "DESC") < 0
        || m_grpNum.init(m_data, "GRP_NUM") < 0 || m_figType.init(m_data, "FIG_TYPE") < 0
        || m_status.init(m_data, "STATUS") < 0)
        return 0;
    if (m_segmentTag.init(m_data, "SEGMENT_TAG") < 0)
        return 0;
    m_pointIdTag.init(m_data, "PNTID_TAG");
    m_radiusTag.init(m_data, "RAD_TAG");
    return 1;
}

void CFigureTable::Close()
{
    if (m_data.isValid()) {
        FigureEngineScope engine(*this);
        m_data.close();
    }
    m_data = Data4();
    m_openContext = nullptr;
    m_figNum = m_nodeNum = m_nodeType = m_nodeId = m_code = m_desc = m_grpNum = m_figType = m_status
        = Field4();
    m_segmentTag = m_pointIdTag = m_radiusTag = Tag4();
}

int CFigureTable::Flush()
{
    if (!m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    if (m_data.flush() != r4success) {
        m_data.refreshRecord();
        return 0;
    }
    return 1;
}

void CFigureTable::BeginBatch()
{
    if (m_data.isValid())
        m_data.beginBatch();
}

int CFigureTable::EndBatch()
{
    if (!m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    if (m_data.endBatch() != r4success) {
        m_data.refreshRecord();
        return 0;
    }
    return 1;
}

void CFigureTable::SelectSegmentOrder()
{
    if (m_data.isValid() && m_segmentTag.isValid())
        m_data.select(m_segmentTag);
}

bool CFigureTable::SeekRow(int figureNumber, int nodeNumber)
{
    if (!m_data.isValid())
        return false;
    FigureEngineScope engine(*this);
    char key[40];
    std::snprintf(key, sizeof key, "%16d%16d", figureNumber, nodeNumber);
    return m_data.seek(key) == r4success;
}

uint64_t CFigureTable::ChangeCount() const
{
    const auto table = m_data.isValid() ? m_data.table() : nullptr;
    return table != nullptr ? table->changeCount() : 0;
}

bool CFigureTable::SeekFigure(int figureNumber)
{
    if (!m_data.isValid())
        return false;
    FigureEngineScope engine(*this);
    char key[24];
    std::snprintf(key, sizeof key, "%16d", figureNumber);
    return m_data.seek(key) == r4success;
}

void CFigureTable::FillRow(const FigureNode* node)
{
    const FigureRecord* figure = node->figure;
    m_data.blank();
    char text[48];
    std::snprintf(text, sizeof text, "%16d", figure != nullptr ? figure->number : 0);
    m_figNum.assign(text);
    if (figure != nullptr) {
        m_grpNum.assignLong(figure->sequence);
        m_status.assignLong(figure->status);
        m_figType.assignLong(figure->figure_type);
    }
    std::snprintf(text, sizeof text, "%16d", node->node_number);
    m_nodeNum.assign(text);
    m_nodeType.assignLong(node->node_type);
    if (figure != nullptr) {
        if (figure->code != nullptr)
            CStringToField(CString(figure->code->name), m_code);
        CStringToField(CString(figure->description), m_desc);
    }
    std::snprintf(text, sizeof text, "%*s", kIdWidth, node->point.id);
    CStringToField(CString(text), m_nodeId);
}

int CFigureTable::AppendRow(const FigureNode* node)
{
    if (node == nullptr || !m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    if (m_data.appendStart() != r4success)
        return 0;
    FillRow(node);
    return m_data.append() == r4success ? 1 : 0;
}

void CFigureTable::RewriteRow(const FigureNode* node)
{
    if (node != nullptr && m_data.isValid())
        FillRow(node);
}

int CFigureTable::StoreRow(const FigureNode* node)
{
    if (node == nullptr || node->figure == nullptr || !m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    SelectSegmentOrder();
    const bool found = SeekRow(node->figure->number, node->node_number);
    // The seek writes a row still pending; when that fails, nothing more is
    // written (the seek's answer cannot be trusted either).
    if (engine.WriteFailed())
        return 0;
    if (!found)
        return AppendRow(node);
    RewriteRow(node);
    return 1;
}

int CFigureTable::DeleteRow(const FigureNode* node)
{
    if (node == nullptr || node->figure == nullptr || !m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    SelectSegmentOrder();
    if (!SeekRow(node->figure->number, node->node_number))
        return 0;
    DeleteCurrentRow();
    return 1;
}

int CFigureTable::DeleteCurrentRow()
{
    if (!m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    m_data.lockAll();
    m_data.deleteRec();
    return m_data.deleted() ? 1 : 0;
}

int CFigureTable::CountRows()
{
    if (!m_data.isValid())
        return 0;
    FigureEngineScope engine(*this);
    SelectSegmentOrder();
    int count = 0;
    for (int rc = m_data.top(); rc == r4success && !m_data.eof(); rc = m_data.skip())
        ++count;
    return count;
}

bool CFigureTable::First()
{
    if (!m_data.isValid())
        return false;
    FigureEngineScope engine(*this);
    return m_data.top() == r4success && !m_data.eof();
}

bool CFigureTable::Next()
{
    if (!m_data.isValid())
        return false;
    FigureEngineScope engine(*this);
    return m_data.skip() == r4success && !m_data.eof();
}

bool CFigureTable::TakeWriteFailure()
{
    const bool failed = m_writeFailed;
    m_writeFailed = false;
    return failed;
}

void CFigureTable::ReadRow(FigureRow& row)
{
    row = FigureRow();
    if (!m_data.isValid())
        return;
    CString id;
    FieldToCString(m_nodeId, id);
    // The field's own width: a table written elsewhere may give NODE_ID
    // another width than the one this program makes.
    const int width = static_cast<int>(m_nodeId.len());
    if (id.GetLength() < width && !id.IsEmpty() && id[0] != ' ') {
        // Stored left-justified by an older program: store it the way the
        // point-ID tag sorts by value. Padded by length, so that every byte
        // of the text (a zero byte too) stays in the field.
        CStringToField(CString(' ', width - id.GetLength()) + id, m_nodeId);
    }
    id.TrimLeft();
    row.pointId = id;
    FieldToCString(m_code, row.code);
    FieldToCString(m_desc, row.description);
    row.figureNumber = FieldInt(m_figNum);
    row.nodeNumber = FieldInt(m_nodeNum);
    row.nodeType = FieldInt(m_nodeType);
    row.sequence = FieldInt(m_grpNum);
    row.figureType = FieldInt(m_figType);
    row.status = FieldInt(m_status);
}
