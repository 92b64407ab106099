// The instrument tool bar. This is the share a connection, the keyboard
// shortcuts, the GNSS side, the main frame and the main menu reach: Reset
// after every connection change, the measure mode and method, the target
// height, the bar's commands by id, the coordinate-system warning the GNSS
// side hands it, the checked states of its centre and satellites buttons,
// its window among the frame's bars and the measurement method page; its
// own controls and commands complete it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

#include <mutex>

class CT2DialogBar : public CXGToolbar {
    DECLARE_DYNCREATE(CT2DialogBar)
public:
    enum : UINT { IDD = 2059 };

    CT2DialogBar() = default;
    ~CT2DialogBar() override = default;
    CT2DialogBar(const CT2DialogBar&) = delete;
    CT2DialogBar& operator=(const CT2DialogBar&) = delete;

    // Brings the tool bar's state in line with the instrument after a
    // connection change.
    void Reset() { ++m_resets; }
    int GetResetCount() const { return m_resets; }
    // The page of measurement methods: 1 when a method was chosen and
    // started, 0 when the page was left. No method can be started yet.
    int SelectMeasureMode() { return 0; }

    // The measure mode: 0 temporary observation, 1 sideshot with automatic
    // store, 2 sideshot; 3-24 the measurement methods.
    int GetMeasureMode() const { return m_measureMode; }
    void SetMeasureMode(int mode) { m_measureMode = mode; }
    void StartMeasureMethod(int method) { m_measureMode = method; }
    // A measurement method runs (modes 3-24 but the plain ones 7, 8, 9, 10,
    // 16 and 20): shortcuts that start another one wait.
    int IsMethodInProgress() const
    {
        const int m = m_measureMode;
        return m >= 3 && m <= 24 && m != 7 && m != 8 && m != 9 && m != 10 && m != 16 && m != 20 ? 1 : 0;
    }
    // The target height dialog.
    void OnTargetHeight() { ++m_targetHeightRuns; }
    int GetTargetHeightRuns() const { return m_targetHeightRuns; }
    // A command of the bar by its id (2587 measure, 2264 GNSS measure, 1607
    // prism search).
    void RunCommand(unsigned id) { m_lastCommand = id; }
    unsigned GetLastCommand() const { return m_lastCommand; }

    // Keeps a warning for the user (the GNSS position outside the
    // projection); callable from any thread.
    void ShowWarning(const CString& text)
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        m_warning = text;
        ++m_warnings;
    }
    CString GetWarning() const
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        return m_warning;
    }
    int GetWarningCount() const
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        return m_warnings;
    }

    // The centre button (command 1381) shows following; the satellites
    // button (command 1393) is checked while the satellite plot runs.
    void SetCentreChecked(int checked) { m_centreChecked = checked; }
    int IsCentreChecked() const { return m_centreChecked; }
    int IsSatellitesChecked() const { return m_satellitesChecked; }
    void SetSatellitesChecked(int checked) { m_satellitesChecked = checked; }

private:
    int m_resets = 0;
    int m_measureMode = 2;
    int m_targetHeightRuns = 0;
    unsigned m_lastCommand = 0;
    mutable std::mutex m_warningLock;
    CString m_warning;
    int m_warnings = 0;
    int m_centreChecked = 0;
    int m_satellitesChecked = 0;
};
