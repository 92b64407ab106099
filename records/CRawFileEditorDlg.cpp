#include "records/CRawFileEditorDlg.h"

#include <cstring>

CRawFileEditorDlg::CRawFileEditorDlg() = default;

CRawFileEditorDlg::~CRawFileEditorDlg() = default;

void CRawFileEditorDlg::AddLine(const char* line)
{
    if (line == nullptr)
        return;
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    m_lines.emplace_back(line, static_cast<int>(n));
}

CString CRawFileEditorDlg::GetLine(int index) const
{
    if (index < 0 || index >= GetLineCount())
        return CString();
    return m_lines[static_cast<size_t>(index)];
}
