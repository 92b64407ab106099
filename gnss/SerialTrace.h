// The communication trace of one serial port: a text file appended to, a
// header each time it is opened, then one line per message ("RX" received,
// "TX" written) with the seconds since the previous line. Whether it runs
// is the TraceLog setting, read again at every line.
//
// Secrets never reach the file: an owner registers each secret text in
// every form it sends it (the password itself, the Base64 of user:password
// of an NTRIP request, the hex of a modem packet), and every traced line
// shows "****" in its place.
#pragma once

#include "platform/base/CString.h"
#include "platform/sync/NamedMutex.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SerialTrace {
public:
    static constexpr int kMaxRendered = 2000;

    SerialTrace();
    ~SerialTrace();
    SerialTrace(const SerialTrace&) = delete;
    SerialTrace& operator=(const SerialTrace&) = delete;

    void SetPath(const CString& path);
    CString GetPath() const;
    // What the header names: the port and its line settings.
    void SetPortSettings(int portNumber, int baudRate, int dataBits, int parity, int stopBits);

    void AddSecret(const CString& text);
    void ClearSecrets();
    // While masked, every line shows "****" for its whole text: for an
    // exchange whose secret is only known once it has been received (a
    // challenge and its response).
    void SetMasked(bool masked);

    // Checks that the trace runs, opening the file (with a header) when the
    // setting asks for it and closing it when it no longer does. `portOpen`
    // is false during a replay, which is never traced. 1 when it runs.
    int Start(bool portOpen);
    // One line, when Start gives 1. Lines are kept in memory and written
    // (and synced) at most once a second, by the next line or by Tick, and
    // at Close: the trace is a diagnostic, and a sync per line costs the
    // reader more than reading does.
    void Line(const char* direction, const char* bytes, size_t length, bool portOpen);
    // Writes what waited a second or longer; the port's reader calls it at
    // every turn, so nothing waits much longer than that.
    void Tick();
    void Close();
    bool IsOpen() const;

    // The text of a message as a line shows it: secrets masked, read up to
    // a zero byte (at most 2000 bytes), bytes 0x20-0x7E as they are, ACK and
    // NAK as "[ACK]" and "[NAK]", other bytes dropped; at most 2000
    // characters, never ending inside "[ACK]" or "[NAK]".
    std::string Render(const char* bytes, size_t length) const;
    // The header line without its line end.
    CString Header() const;

    // The TraceLog setting as the trace reads it (the application's).
    static int TraceLogSetting();

private:
    int StartLocked(bool portOpen);
    // Writes and syncs the lines kept; `now` is when.
    void FlushLocked(uint64_t now);

    mutable std::mutex m_lock;
    std::shared_ptr<NamedMutex> m_traceMutex;
    CString m_path;
    int m_fd = -1;
    uint64_t m_lastTick = 0;
    std::string m_pending; // lines not yet written
    uint64_t m_lastFlush = 0;
    int m_port = 0, m_baud = 0, m_dataBits = 0, m_parity = 0, m_stopBits = 0;
    std::vector<std::string> m_secrets;
    bool m_masked = false;
};
