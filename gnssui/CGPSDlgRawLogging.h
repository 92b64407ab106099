// The GPS Raw Data Logging dialog: starts and stops the recording of raw
// observations in the receiver's memory under a name and at an interval the
// surveyor chooses, shows the receiver's total and free log memory, and
// opens the list of its log files. What it offers follows the model row:
// the longest name the make takes, the intervals it supports, whether it
// keeps a file list and whether it reports the file it is logging into.
//
// Every exchange with the receiver runs on the controller's query thread:
// the dialog shows what it last knew meanwhile and can close at any time.
#pragma once

#include "gnssui/GnssDialogSupport.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

#include <memory>

class CGnssController;
class CGnssProfileStore;

class CGPSDlgRawLogging : public CXGDialog {
public:
    enum : UINT {
        IDD = 2556,
        IDC_NAME = 2559,
        IDC_RATE = 2560,
        IDC_MEMORY_TOTAL = 2561,
        IDC_MEMORY_FREE = 2562,
        IDC_START = 2563,
        IDC_STOP = 2564,
        IDC_VIEW_FILES = 2566,
        IDC_NAME_LABEL = 2567,
        IDC_RATE_LABEL = 2568,
        IDC_TOTAL_LABEL = 2569,
        IDC_FREE_LABEL = 2570,
    };

    explicit CGPSDlgRawLogging(CWnd* parent = nullptr);
    ~CGPSDlgRawLogging() override;
    CGPSDlgRawLogging(const CGPSDlgRawLogging&) = delete;
    CGPSDlgRawLogging& operator=(const CGPSDlgRawLogging&) = delete;

    BOOL OnInitDialog() override;
    // 1 when the name may be used. The checks that need no receiver give
    // their answer here; the check against the receiver's file list (a
    // model that keeps one) follows when the receiver has answered, and
    // starts the logging then.
    int ValidateName(const CString& name);
    // The interval of an item of the rate list (0 to 10) in milliseconds.
    static int IntervalMs(int item);

    int IsLogging() const { return m_logging; }
    const CString& GetNameText() const { return m_nameText; }
    CPointIdEdit& GetNameBox() { return m_name; }
    CValueCombo& GetRateList() { return m_rate; }
    CToolButton& GetStartButton() { return m_start; }
    CToolButton& GetStopButton() { return m_stop; }
    CToolButton& GetViewFilesButton() { return m_viewFiles; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnRateChange();
    afx_msg void OnNameKillFocus();
    afx_msg void OnStartLogging();
    afx_msg void OnStopLogging();
    afx_msg void OnViewFiles();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg LRESULT OnQueryDone(WPARAM kind, LPARAM answer);
    DECLARE_MESSAGE_MAP()

private:
    // Reads the logging state (from the receiver when it reports its log
    // file, else from the profile) and enables the controls for it.
    void UpdateState(int justChanged);
    void EnableControls();
    void ShowNameError(const CString& text, int position);
    void StartWithName(const CString& name);
    void ShowMemory();

    CGnssController* m_controller;
    CGnssProfileStore* m_store;
    CPointIdEdit m_name;
    CValueCombo m_rate;
    CToolButton m_start;
    CToolButton m_stop;
    CToolButton m_viewFiles;
    CString m_nameText;
    CString m_totalText;
    CString m_freeText;
    int m_logging = 0;
    // The name being started, and the receiver's answer to the log file
    // question (filled on the query thread, read when the answer arrives).
    CString m_starting;
    std::shared_ptr<CString> m_reportedName;
    GnssQueryGate m_queries { this };
};
