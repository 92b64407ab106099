// CMenuMain: the main menu, one object of the application. It is a chain
// of menu pages over the map: the main page titled with the project, six
// sub-pages (Settings, Survey Tools, Calculations, Staking, Data Manager,
// Import / Export) and from there the project manager, the measurement
// methods, the roads manager, Quorrin and Exit. An entry that hands over to
// a lasting tool sets the reopen request; the tool posts command 2589 when
// it closes and the main frame opens the menu again.
#pragma once

#include "platform/base/CString.h"

class CMenuDlg;

class CMenuMain {
public:
    CMenuMain();
    virtual ~CMenuMain();
    CMenuMain(const CMenuMain&) = delete;
    CMenuMain& operator=(const CMenuMain&) = delete;

    // Clears the reopen request and runs the main page until the menu is
    // left. Every opening starts on the main page; `page` is kept for the
    // callers that name one.
    void Open(int page = 0);
    int IsReopenRequested() const { return m_reopen; }
    void RequestReopen(int on) { m_reopen = on; }

    // The main page loop.
    void RunMainPage();
    // The sub-pages: 1 shows the main page again, 0 leaves the menu.
    int RunSettingsPage();
    int RunSurveyToolsPage();
    int RunCalculationsPage();
    int RunStakingPage();
    int RunDataManagerPage();
    int RunImportExportPage();
    // 1 when the user confirmed Exit (the program is then shutting down).
    int ConfirmExit();
    // Starts Quorrin from the application folder; 0 (after saying so) when
    // it cannot be started.
    int StartFeatureListProgram();

    // An entry of a sub-page: its text's id and English text.
    struct Entry {
        unsigned id;
        const char* text;
    };

private:
    // Sets up a page's caption, help, columns and quick keys.
    void PreparePage(CMenuDlg& page, const char* caption, const char* help);
    // Runs a sub-page of entries with its back button; answers the picked
    // index, -2 for the back button, -1 for any other end.
    int RunSubPage(const CString& caption, const char* help, const Entry* entries, int count);

    int m_reopen = 0;
};
