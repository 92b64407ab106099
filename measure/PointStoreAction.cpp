#include "measure/PointStoreAction.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "records/CFeatureList.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

void CPointStoreAction::Begin()
{
    *this = CPointStoreAction();
    m_begun = true;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    m_formerLineMode = app->GetLineMode();
    if (CSetupManager* setup = app->GetSetupManager())
        setup->GetCurrentPointIdText(m_formerPointId);
    m_formerFigureNumber = app->GetJobSettings()->figure_number;
    if (CFigureDatabase* figures = app->GetFigureDatabase()) {
        const FigureRecord* current = figures->GetCurrentFigure();
        m_formerCurrentFigure = current != nullptr ? current->number : 0;
    }
}

void CPointStoreAction::TakePoint(const CPointDatabase& database, const char* id)
{
    if (!m_begun)
        Begin();
    m_points.emplace_back(database, id);
}

void CPointStoreAction::TakePoint(const CCgPoint& point)
{
    if (!m_begun)
        Begin();
    m_points.emplace_back(point);
}

void CPointStoreAction::TakeNewPoint(const char* id)
{
    if (!m_begun)
        Begin();
    m_points.push_back(CPointStoreUndo::StoredNew(id));
}

void CPointStoreAction::ForgetLastPoint()
{
    if (!m_points.empty())
        m_points.pop_back();
}

void CPointStoreAction::TakeAttributes()
{
    m_attributes = true;
}

void CPointStoreAction::TakeMadeFigure(int number)
{
    if (number != 0)
        m_madeFigures.push_back(number);
}

void CPointStoreAction::TakeAddedNode(int figure, FigureNode* node)
{
    if (node != nullptr)
        m_addedNodes.push_back({ figure, node });
}

std::vector<CString> CPointStoreAction::GetPointIds() const
{
    std::vector<CString> ids;
    ids.reserve(m_points.size());
    for (const CPointStoreUndo& point : m_points)
        ids.push_back(point.GetId());
    return ids;
}

int CPointStoreAction::WriteRecords(const std::function<void(CRawFile*)>& records)
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    CPointStoreAction action = std::move(*this);
    Forget();
    if (raw == nullptr)
        return 1;
    // Without a raw file of its own (no project) there is no file for the
    // table to keep in step with.
    const bool undoable = !action.IsEmpty() && !raw->GetPath().IsEmpty();
    // One append for all the records: a torn one is cut off, so the file
    // holds all of them or none.
    const int written = raw->WriteTogether(records, undoable);
    // An action nothing can put back stands (the raw file said why its
    // records are missing).
    if (written == 1 || !undoable)
        return 1;
    action.PutBack(raw->DescribeWriteFailure());
    return 0;
}

int CPointStoreAction::Abandon()
{
    CPointStoreAction action = std::move(*this);
    Forget();
    return action.PutBackAll() ? 1 : 0;
}

bool CPointStoreAction::PutBackAll(std::vector<CString>* standing)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (!m_begun)
        return true;
    if (database == nullptr)
        return false;
    bool whole = true;
    // The figures first: their nodes name the points. Last first, so that
    // a node taken back is its figure's last again.
    CFigureDatabase* figures = app->GetFigureDatabase();
    if (figures != nullptr && (!m_madeFigures.empty() || !m_addedNodes.empty())) {
        for (auto it = m_addedNodes.rbegin(); it != m_addedNodes.rend(); ++it) {
            FigureRecord* figure = figures->FindFigure(it->figure);
            if (figure != nullptr && CFigureDatabase::GetLastNode(figure) == it->node)
                whole = figures->DeleteNode(it->node, true) == 1 && whole;
        }
        for (auto it = m_madeFigures.rbegin(); it != m_madeFigures.rend(); ++it) {
            if (FigureRecord* figure = figures->FindFigure(*it))
                whole = figures->DeleteFigure(figure, true) == 1 && whole;
        }
        app->GetJobSettings()->figure_number = m_formerFigureNumber;
        figures->SetCurrentFigure(m_formerCurrentFigure);
        figures->DrawAllFigures();
    }
    if (app->GetLineMode() != m_formerLineMode)
        app->SetLineMode(m_formerLineMode);
    if (m_attributes) {
        if (CFeatureList* features = app->GetFeatureList())
            whole = features->TakeBackPointAttributes() == 1 && whole;
    }
    // Last first: a point the action stored twice gets back what it had
    // before the action. Many points go back in one commit of the table.
    CCgPoints* collection = m_points.size() > 1 ? database->GetCollection() : nullptr;
    const int autoFlush = collection != nullptr ? collection->GetAutoFlush() : 0;
    if (collection != nullptr)
        collection->SetAutoFlush(0);
    for (auto it = m_points.rbegin(); it != m_points.rend(); ++it) {
        if (it->PutBack(*database) == 1)
            continue;
        whole = false;
        if (standing != nullptr)
            standing->insert(standing->begin(), it->GetId());
    }
    if (collection != nullptr) {
        collection->SetAutoFlush(1);
        collection->SetAutoFlush(autoFlush);
    }
    // The IDs are free again (or still name the points put back).
    if (CSetupManager* setup = app->GetSetupManager())
        setup->SetNextPointId(m_formerPointId, 0);
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    return whole;
}

void CPointStoreAction::PutBack(const CString& why)
{
    std::vector<CString> standing;
    const bool whole = PutBackAll(&standing);
    CString text = m_subject;
    if (!standing.empty()) {
        // The message begins with what the files hold: the table keeps the
        // store of these points, the raw file does not.
        CString ids;
        for (size_t i = 0; i < standing.size(); ++i)
            ids += (i > 0 ? ", " : "") + standing[i];
        text = standing.size() == 1 ? "Point " + ids + " is stored in the point table but not in the raw file"
                                    : "Points " + ids + " are stored in the point table but not in the raw file";
    } else if (text.IsEmpty() && m_points.empty())
        text = "Nothing is stored";
    else if (text.IsEmpty() && m_points.size() == 1)
        text = "Point " + m_points.front().GetId() + " is not stored";
    else if (text.IsEmpty())
        text = "Points " + m_points.front().GetId() + " to " + m_points.back().GetId() + " are not stored";
    text += ": " + why + ".";
    if (whole)
        text += " The project is as it was before the store; the values entered are kept for the next store.";
    else if (m_points.size() == 1)
        text += " The project could not be put back whole: check the point in the points database.";
    else
        text += " The project could not be put back whole: check the points in the points database.";
    CMessageDlg box(m_caption.IsEmpty() ? LoadStr(21242, "Store Point") : m_caption);
    box.ShowOk(text);
}
