#include "measure/CSetupManager.h"

#include "measure/CTraverseDefDlg.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Setup.h"

#include <cstring>

namespace {

// The point record holds 32 characters of an ID.
constexpr int kMaxPointIdLength = 32;

} // namespace

CSetupManager::CSetupManager()
    : m_currentSetup(std::make_unique<CT2Setup>())
{
}

CSetupManager::~CSetupManager() = default;

CTraverseDefDlg* CSetupManager::GetTraverseDefinitionDlg()
{
    if (!m_traverseDefinition)
        m_traverseDefinition = std::make_unique<CTraverseDefDlg>();
    return m_traverseDefinition.get();
}

void CSetupManager::SetNextPointIdText(const CString& id)
{
    if (id.IsEmpty())
        return;
    CString candidate = id;
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetPointDatabase() != nullptr)
        app->GetPointDatabase()->NextFreePointId(candidate);
    m_currentPointId = candidate;
}

void CSetupManager::GetCurrentPointId(char* buffer) const
{
    if (buffer == nullptr)
        return;
    std::strncpy(buffer, m_currentPointId, kMaxPointIdLength);
    buffer[kMaxPointIdLength] = '\0';
}
