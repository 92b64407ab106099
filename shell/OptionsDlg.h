// The Options dialog, made anew by the application every time it is asked
// for, opened on a category. Its categories and pages complete it with the
// options issue; until then showing it shows nothing.
#pragma once

class COptionsDlg {
public:
    COptionsDlg();
    virtual ~COptionsDlg();
    COptionsDlg(const COptionsDlg&) = delete;
    COptionsDlg& operator=(const COptionsDlg&) = delete;

    void SetCategory(int category) { m_category = category; }
    int GetCategory() const { return m_category; }
    // Shows the dialog modeless (show 1); answers 0 while it has no window.
    int ShowModeless(int show);

private:
    int m_category = 0;
};
