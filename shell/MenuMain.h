// The main menu, one object held by the application. Its only state is the
// request to open the menu again when a tool it started closes; the pages
// complete it with the main frame.
#pragma once

class CMenuMain {
public:
    CMenuMain();
    virtual ~CMenuMain();
    CMenuMain(const CMenuMain&) = delete;
    CMenuMain& operator=(const CMenuMain&) = delete;

    int IsReopenRequested() const { return m_reopen; }
    void RequestReopen(int on) { m_reopen = on; }
    // Opens the menu at a page (0 the main page) and clears the reopen
    // request; the pages complete it.
    void Open(int /*page*/) { m_reopen = 0; }

private:
    int m_reopen = 0;
};
