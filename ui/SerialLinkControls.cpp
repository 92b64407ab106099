/*
 * Fills and updates the serial-link controls a connection page passes in, keeping no state of its
 * own between calls. The list functions pair each text with the number it stands for, and
 * FillSerialLineLists then selects the link's present value by that number. The IsLink checks are
 * plain range tests on numbers and touch no control.
 */
#include "ui/SerialLinkControls.h"

#include "foundation/LoadStr.h"
#include "ui/ColorStatic.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

void ShowLinkStatus(CXGDialog& page, CColorStatic& status, bool connected)
{
    status.SetBold(TRUE);
    if (connected) {
        status.SetTextColor(RGB(0, 128, 0));
        status.SetWindowText(LoadStr(25541, "Connected"));
        // The number passed with the caption changes with the state, 2997 for Disconnect and 2998
        // for Connect, so caption and number must be changed together.
        page.SetButton1(LoadStr(25542, "Disconnect"), 2997);
    } else {
        status.SetTextColor(RGB(255, 0, 0));
        status.SetWindowText(LoadStr(25538, "Not Connected"));
        page.SetButton1(LoadStr(25539, "Connect"), 2998);
    }
    page.RefreshButtons();
}

void AddComPortItems(CValueCombo& list)
{
    // The list is not cleared first, unlike those of FillSerialLineLists.
    for (int port = 1; port <= 10; ++port) {
        CString text;
        text.Format(LoadFormatStr(25534, "COM%d"), port);
        list.AddItem(text, port);
    }
}

bool IsLinkPort(int port)
{
    // Wider than the list of AddComPortItems, which ends at 10: port 37 passes here.
    return port >= -1 && port <= 256;
}

bool IsLinkParity(int parity)
{
    return parity >= 0 && parity <= 2;
}

bool IsLinkDataBits(int bits)
{
    return bits == 7 || bits == 8;
}

bool IsLinkStopBits(int bits)
{
    return bits == 1 || bits == 2;
}

void FillSerialLineLists(CValueCombo& baud, CValueCombo& parity, CValueCombo& dataBits, CValueCombo& stopBits,
    std::span<const int> rates, UINT parityTextId, const SerialLineValues& values)
{
    baud.ResetContent();
    for (int rate : rates) {
        CString text;
        if (rate == 0)
            text = LoadStr(27391, "Auto Detect");
        else
            text.Format("%d", rate);
        baud.AddItem(text, rate);
    }
    baud.SelectValue(values.baud, 1);
    parity.ResetContent();
    parity.AddItem(LoadStr(parityTextId, "None"), 0);
    parity.AddItem(LoadStr(parityTextId + 1, "Odd"), 1);
    parity.AddItem(LoadStr(parityTextId + 2, "Even"), 2);
    parity.SelectValue(values.parity, 1);
    dataBits.ResetContent();
    dataBits.AddItem("7", 7);
    dataBits.AddItem("8", 8);
    dataBits.SelectValue(values.dataBits, 1);
    stopBits.ResetContent();
    stopBits.AddItem("1", 1);
    stopBits.AddItem("2", 2);
    stopBits.SelectValue(values.stopBits, 1);
}

CString BluetoothDeviceText(const char* name)
{
    CString text = LoadStr(25543, "Device: ");
    // A null name and an empty one read alike.
    text += name != nullptr && name[0] != '\0' ? CString(name) : LoadStr(25522, "Not Selected");
    return text;
}
