// A serial port over termios: exclusive open, raw line settings, modem
// lines, purge, break, writes, and non-blocking reads with a wait that wakes
// on data, on a hang-up, on a time-out or on Interrupt from another thread.
//
// Exclusive means both TIOCEXCL and an flock: the superuser is not held
// back by TIOCEXCL, and the program may well run as root.
#pragma once

#include "platform/base/CString.h"

#include <atomic>
#include <cstddef>
#include <mutex>

struct SerialLineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    int stopBits = 1; // 2 gives two stop bits, anything else one
    int parity = 0; // 0 none, 1 odd, 2 even
    int handshake = 0; // 1: RTS/CTS flow control, else RTS held on
};

// The device path of port "COMn": the one registered for n (start-up
// registers the entries "COMn=/dev/..." of the settings file's [PORTS]
// section), else /dev/ttyS(n-1) (COM1 is the first serial port).
CString ComDevicePath(int portNumber);
// Registers (or, with an empty path, forgets) the device of port "COMn".
void SetComDevicePath(int portNumber, const CString& path);
// Whether a port can be set to `baud` bits per second (the rates from 300
// to 921600 that serial lines use).
bool IsBaudRateSupported(int baud);
// Whether `path` may be the device of a port when it comes from outside
// (a settings file): an absolute path under /dev with a name after it, no
// "." or ".." part and no control character. Opening a port opens the path
// read-write, so nothing outside the device folder may be named.
bool IsComDevicePathAllowed(const CString& path);

class SerialPort {
public:
    enum OpenResult { Opened = 0, Missing = 1, InUse = 2, Failed = 3 };
    enum ReadState { GotBytes = 0, NoBytes = 1, Dead = 2, Error = 3 };
    // What a wait ended with.
    enum WaitResult { Readable = 0, TimedOut = 1, Interrupted = 2, HungUp = 3 };

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    OpenResult Open(const CString& devicePath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Raw mode with the given line settings. Unless `keepLineControl`, also
    // turns flow control to the settings (no XON/XOFF; RTS/CTS only with
    // handshake) and holds DTR (and RTS without handshake) on. Parity
    // checking of input stays as the port had it. False when the line state
    // could not be read or written.
    bool Configure(const SerialLineSettings& settings, bool keepLineControl);
    // Drops what waits to be sent, then what was received and not read.
    bool Purge();
    // Drops only what was received and not read.
    bool DropInput();
    bool SetBreak(bool on);

    // Writes all bytes (waiting while the device takes them, at most
    // `timeoutMs` in all); false when not all were written.
    bool Write(const void* bytes, size_t length, int timeoutMs = 5000);

    // Reads what is there without waiting. `*count` is the number of bytes
    // for GotBytes. Dead: the device went away (an error that no retry
    // mends, or end of file on a hung-up line: what a pseudo-terminal gives
    // when its other side closed and what a pulled USB adapter gives).
    // NoBytes also when input the last wait saw was dropped meanwhile.
    ReadState Read(void* buffer, size_t capacity, size_t* count);

    // Waits until bytes can be read, the device hangs up, `timeoutMs` passes
    // (-1 without end) or another thread calls Interrupt.
    WaitResult WaitReadable(int timeoutMs);
    // Ends a wait in WaitReadable (now or the next one that starts).
    void Interrupt();

private:
    // Another thread may be writing or waiting while the owner closes the
    // port: closing takes the write lock, and the descriptor is read whole.
    std::atomic<int> m_fd { -1 };
    int m_wakeFd = -1;
    std::mutex m_writeLock;
};
