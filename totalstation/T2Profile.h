// A total-station profile: everything the user sets up for one instrument
// (model, the two serial ports, prism offsets, target heights, EDM, limits,
// tolerances, search and radio settings). A plain record, copied whole.
#pragma once

// One serial port of a profile: 0 the instrument port, 1 the remote-control
// or radio port.
struct T2PortSettings {
    int port;
    int baud;
    int dataBits;
    int stopBits;
    int parity; // 0 none, 1 odd, 2 even
    char BluetoothName[100];
    char BluetoothAddress[30];
    char BluetoothPIN[30];
    char BluetoothParameter[200];
};

// Connection 1 Direct, 2 Radio, 3 RC, 6 SS Wireless.
struct T2RadioSettings {
    int RadioConnection;
    int RadioChannel;
    int RadioAddressStation;
    int RadioAddressRemote;
};

struct T2SearchSettings {
    int SearchMode;
    double SearchRangeHorz, SearchRangeVert;
    double SearchCenterHorz, SearchCenterVert;
    int SearchAuto;
};

struct T2Profile {
    char Profile[152];
    int MakeAndModel;
    T2PortSettings Ports[2];
    double PrismOffsetFS, PrismOffsetBS, PrismOffsetRL;
    int PrismOffsetApply;
    double TargetHeightIR, TargetHeightRL, TargetHeightTemp;
    int EDMMode;
    int EDMTimeOut;
    double EDMDistMin, EDMDistMax, EDMDistStdDev;
    double ToleranceHorzAngle, ToleranceVertAngle, ToleranceDistance;
    T2SearchSettings Search;
    T2RadioSettings Radio;
    int EGLLevel;
    int UserAtInstrument;
};
