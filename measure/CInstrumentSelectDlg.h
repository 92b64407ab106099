// The Instrument Selection dialog (instrument type, profiles, connection).
// This is the share that start-up and the new-project assistant reach
// today; the dialog itself completes it with the measurement subsystem:
// until then it shows nothing.
#pragma once

class CWnd;

class CInstrumentSelectDlg {
public:
    explicit CInstrumentSelectDlg(CWnd* parent = nullptr);
    virtual ~CInstrumentSelectDlg();
    CInstrumentSelectDlg(const CInstrumentSelectDlg&) = delete;
    CInstrumentSelectDlg& operator=(const CInstrumentSelectDlg&) = delete;

    // 1 when the instrument of the current instrument type is connected.
    int IsConnected() const;
    // Runs the dialog modally (callers do not use the answer).
    int DoModal();
};
