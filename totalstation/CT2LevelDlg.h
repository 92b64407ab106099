// The electronic level dialog, opened right after connecting a model that
// can read its tilt. This is the share the connection reaches; the level
// display and its commands complete it.
#pragma once

#include "platform/win/WinLayer.h"

class CT2LevelDlg : public CWnd {
public:
    explicit CT2LevelDlg(CWnd* parent = nullptr) : m_parent(parent) { }
    ~CT2LevelDlg() override = default;
    CT2LevelDlg(const CT2LevelDlg&) = delete;
    CT2LevelDlg& operator=(const CT2LevelDlg&) = delete;

    // Runs the dialog; IDOK (1).
    int DoModal() { return 1; }

private:
    CWnd* m_parent;
};
