// CFileDialog: the standard Open and Save dialogs. One folder at a time:
// its subfolders and the files that match the filter, and a box for the
// file name (a name, or a path absolute or relative to the folder shown).
//
// Flags as the Windows dialog takes them: OFN_PATHMUSTEXIST (the folder of
// the name must exist), OFN_FILEMUSTEXIST (the file must exist),
// OFN_OVERWRITEPROMPT (saving over an existing file asks first). A name
// without an extension gets the default extension when one is given.
#pragma once

#include "platform/win/Dialog.h"

#include <string>
#include <vector>

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    enum : UINT { IdTemplate = 31001, IdFolder = 31002, IdList = 31003, IdName = 31004, IdType = 31005 };

    // `filter`: pairs of a description and its patterns ("Feature List
    // (*.fea)|*.fea||"; several patterns separated by ';'); the first pair
    // is used.
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
    ~CFileDialog() override;

    // The folder shown first (the current folder when none is set).
    void SetInitialFolder(const CString& folder) { m_folder = folder; }

    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    CString GetFileExt() const;
    // The folder shown now.
    const CString& GetFolder() const { return m_folder; }
    // The entries of the list as shown ("[..]" and folders in brackets,
    // then the files).
    std::vector<CString> GetListedEntries() const;

    BOOL OnInitDialog() override;
    // The keys of the list: Enter takes the highlighted entry as a double
    // click does (a folder is opened, a file taken).
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnOK() override;

    afx_msg void OnListSelect();
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()

    // Shows `folder` (absolute, '/'-separated, no trailing '/' but the root).
    void ShowFolder(const CString& folder);
    // Takes the typed or chosen name; true when the dialog may close.
    bool TakeName(const CString& name);
    bool ErrorBox(const CString& text);

    BOOL m_open;
    CString m_defaultExtension;
    CString m_fileName;
    DWORD m_flags;
    CString m_filterText;
    CString m_patterns;
    CString m_folder;
    CString m_path;
    // What each list entry stands for: a folder path (with a trailing '/')
    // or a file name.
    std::vector<CString> m_entries;
};
