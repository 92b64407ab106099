#include "roadui/CAlignSettings.h"

#include "roadui/CAlignEditorDlg.h"

CAlignSettings::CAlignSettings() = default;

CAlignSettings::~CAlignSettings() = default;

CAlignEditorDlg* CAlignSettings::GetAlignEditor()
{
    if (m_alignEditor == nullptr)
        m_alignEditor = std::make_unique<CAlignEditorDlg>();
    return m_alignEditor.get();
}
