// The hand-held controller's internal spread-spectrum radio as the
// total-station pages and the radio link see it: which port it is on for
// the controller kind the program runs on, and whether that port's line
// settings are fixed.
#pragma once

// The controller kind of the application's settings (0 without one).
int T2ControllerKind();
// The port value of the "Radio" entry of the port list: 2 on kind 5, 3 on
// kinds 6 and 7, 2 on kind 8 when its power-up program is installed; 0
// when the controller has no internal radio.
int T2InternalRadioPort();
// 1 when `port` is the internal radio's port on a controller that powers it
// up (kinds 6 and 7 on port 3, kind 8 with its program on port 2): the line
// is then fixed at 9600 8N1 and the link is "SS Wireless".
int T2IsPoweredRadioPort(int port);
// 1 when the kind-8 controller's power-up program is installed.
int T2HasPackEnable();
