// The controls a connection page shows for a serial link, alike for a
// total station and a GNSS receiver: the connection status with its
// Connect or Disconnect button, the port and line-setting lists and the
// Bluetooth device line.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/WinLayer.h"

#include <span>

class CColorStatic;
class CValueCombo;
class CXGDialog;

// "Connected" in green with a "Disconnect" button, or "Not Connected" in
// red with a "Connect" button.
void ShowLinkStatus(CXGDialog& page, CColorStatic& status, bool connected);

// "COM1" to "COM10", valued by their number.
void AddComPortItems(CValueCombo& list);

// The baud rates of `rates` (a rate of 0 reads "Auto Detect"), then the parity (None, Odd, Even: the texts
// `parityTextId` and the two ids after it), data bits (7, 8) and stop bits
// (1, 2) lists, each showing its value of the link.
struct SerialLineValues {
    int baud;
    int parity;
    int dataBits;
    int stopBits;
};
void FillSerialLineLists(CValueCombo& baud, CValueCombo& parity, CValueCombo& dataBits, CValueCombo& stopBits,
    std::span<const int> rates, UINT parityTextId, const SerialLineValues& values);

// What a profile's serial link may hold when read from a settings file: a
// port ("COMn" from 1 to 256, 0 none, -1 a Bluetooth device), and the
// parity (0 none, 1 odd, 2 even), data bits (7, 8)
// and stop bits (1, 2) the lists offer. (A rate: IsBaudRateSupported.)
bool IsLinkPort(int port);
bool IsLinkParity(int parity);
bool IsLinkDataBits(int bits);
bool IsLinkStopBits(int bits);

// "Device: " and the chosen Bluetooth device's name, or "Not Selected".
CString BluetoothDeviceText(const char* name);
