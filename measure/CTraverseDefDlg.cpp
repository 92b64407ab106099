#include "measure/CTraverseDefDlg.h"

#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Setup.h"

namespace {

cogo_traverse_block* Block()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? &app->GetJobSettings()->traverse : nullptr;
}

} // namespace

CTraverseDefDlg::CTraverseDefDlg() = default;

CTraverseDefDlg::~CTraverseDefDlg() = default;

void CTraverseDefDlg::BeginCollection()
{
    cogo_traverse_block* block = Block();
    if (block == nullptr)
        return;
    block->traverse_count = 0;
    cogo_point_init(&block->start_station);
    cogo_point_init(&block->start_backsight);
    cogo_point_init(&block->last_occupied);
    cogo_point_init(&block->last_foresight);
    if (m_collectionCount == 0) {
        cogo_point_init(&block->occupy_control_point);
        cogo_point_init(&block->foresight_control_point);
        m_collectionCount = 1;
    }
}

void CTraverseDefDlg::StartTraverse()
{
    m_nodes.clear();
    CKestrelwickApp* app = GetApp();
    cogo_traverse_block* block = Block();
    if (app == nullptr || block == nullptr)
        return;
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    if (setup->IsComplete(1) != 1)
        return;
    cogo_point_rec* station = setup->GetStationCoords();
    if (station == nullptr)
        return;
    block->start_station = *station;
    cogo_point_rec* backsight = setup->GetBacksightCoords();
    if (backsight != nullptr)
        block->start_backsight = *backsight;
    else
        cogo_point_init(&block->start_backsight);
    block->last_occupied = block->start_station;
    block->total_length = 0.0;
    block->segment_count = 0;
    ++block->traverse_count;
    if (block->start_backsight.link != 0 || block->start_backsight.id[0] != '\0')
        AddNode(&block->start_backsight, nullptr, 0);
    AddNode(&block->start_station, nullptr, 1);
}

void CTraverseDefDlg::AddNode(const cogo_point_rec* point, const cogo_obs_rec* observation, int type)
{
    TraverseNode node {};
    if (point != nullptr)
        node.point = *point;
    else
        cogo_point_init(&node.point);
    if (observation != nullptr)
        node.observation = *observation;
    else
        node.observation = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
    node.type = type;
    m_nodes.push_back(node);
}
