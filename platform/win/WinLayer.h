// The window layer in one include: the Windows-style functions, the GDI,
// the class library (windows, dialogs, controls, frames, documents and
// views, the application) and the program's resource table.
#pragma once

#include "platform/win/CmdTarget.h"
#include "platform/win/Controls.h"
#include "platform/win/DataExchange.h"
#include "platform/win/Dc.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/DocView.h"
#include "platform/win/Frame.h"
#include "platform/win/GdiClasses.h"
#include "platform/win/Geometry.h"
#include "platform/win/ImageList.h"
#include "platform/win/ListCtrl.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBoxWindow.h"
#include "platform/win/Resources.h"
#include "platform/win/SystemCalls.h"
#include "platform/win/TreeCtrl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"
