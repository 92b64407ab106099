// The raw file editor. This is the share that the raw file reaches today:
// the lines the editor holds, which processing loads (one record per line)
// and a rewrite writes back; the dialog, its grid and its editing complete
// it with the raw file editor.
#pragma once

#include "platform/base/CString.h"

#include <vector>

class CRawFileEditorDlg {
public:
    CRawFileEditorDlg();
    virtual ~CRawFileEditorDlg();
    CRawFileEditorDlg(const CRawFileEditorDlg&) = delete;
    CRawFileEditorDlg& operator=(const CRawFileEditorDlg&) = delete;

    // Appends one record as read (its line end is removed).
    void AddLine(const char* line);
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // The line at `index`, empty outside the list.
    CString GetLine(int index) const;
    void RemoveAllLines() { m_lines.clear(); }

private:
    std::vector<CString> m_lines;
};
