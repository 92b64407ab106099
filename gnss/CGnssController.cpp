#include "gnss/CGnssController.h"

#include "foundation/LoadStr.h"
#include "gnss/CNmeaReceiver.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinLayer.h"

#include <cstring>

CGnssController::CGnssController() = default;

CGnssController::~CGnssController()
{
    DeleteReceiver();
    StopThread();
}

UINT CGnssController::UpdateMessageId()
{
    static const UINT id = RegisterWindowMessage("G2_Message");
    return id;
}

int CGnssController::Connect()
{
    m_errorText.Empty();
    if (m_converter.Open(LoadStr(26429, "GPS Connect")) == 1)
        m_converter.UseProjectSystems(1);
    m_active = 0;
    m_projectionWarned = 0;
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        m_projectionWarning.Empty();
    }
    m_profileStore.SelectModelByName();
    if (!StartThread())
        return 0;
    m_active = CreateReceiver(m_thread.GetThreadId());
    if (m_active != 1)
        StopThread();
    return m_active.load();
}

int CGnssController::Disconnect()
{
    if (m_active != 1)
        return 1;
    if (m_receiver && IsConnected())
        m_receiver->StopOutput();
    m_active = 0;
    DeleteReceiver();
    StopThread();
    return 1;
}

int CGnssController::CreateReceiver(DWORD controllerThreadId)
{
    if (m_receiver)
        return 0;
    const char* make = m_profileStore.GetCurrentProfile()->Model.Make;
    int lineKind = 0;
    if (strcmp(make, "NMEA") == 0) {
        m_receiver = std::make_unique<CNmeaReceiver>(&m_profileStore);
        lineKind = 1;
    } else {
        m_errorText = "No communication with instrument. Check settings, cables and power.";
        return 0;
    }
    m_receiver->SetPort(&m_port);
    m_receiver->SetSerialReaderKind(lineKind);
    m_receiver->SetSerialKeepLineControl(lineKind);
    m_receiver->SetControllerThreadId(controllerThreadId);
    m_receiver->StartMonitor();
    // The connection runs on a worker of its own; the wait dialog shows
    // its steps once it exists.
    int result = 0;
    SyncThread job;
    job.Start([&] { result = m_receiver->Connect(); });
    job.Join(0xFFFFFFFF);
    if (result != 1) {
        m_errorText = m_receiver->GetErrorText();
        DeleteReceiver();
        return 0;
    }
    m_profileStore.ClearToleranceNote();
    return 1;
}

void CGnssController::DeleteReceiver()
{
    if (!m_receiver)
        return;
    m_port.SetInactivityCheck(0);
    m_port.Close();
    // The monitor thread is joined before the driver goes.
    m_receiver->StopMonitor();
    m_receiver.reset();
}

int CGnssController::GetData(CGnssData& destination)
{
    if (!m_receiver)
        return 0;
    return m_receiver->GetPublishedData(destination);
}

int CGnssController::IsConnected() const
{
    return m_receiver ? m_receiver->IsLinkAlive() : 0;
}

CString CGnssController::GetProjectionWarning() const
{
    std::lock_guard<std::mutex> lock(m_warningLock);
    return m_projectionWarning;
}

bool CGnssController::StartThread()
{
    if (m_thread.IsStarted())
        return true;
    m_stop = false;
    m_updates = 0;
    m_threadReady.Reset();
    if (!m_thread.Start([this] { ThreadLoop(); }))
        return false;
    m_threadReady.Wait(0xFFFFFFFF);
    return true;
}

void CGnssController::StopThread()
{
    if (!m_thread.IsStarted())
        return;
    m_stop = true;
    WakeThreadQueue(m_thread.GetThreadId());
    if (!m_thread.Join(6000))
        m_thread.Join(0xFFFFFFFF); // the thread reads the driver: never left running
}

void CGnssController::ThreadLoop()
{
    EnsureThreadQueue();
    m_threadReady.Set();
    for (;;) {
        WaitThreadQueue(1000, [this] { return m_stop.load(); });
        if (m_stop)
            return;
        MSG msg;
        if (!PeekMessage(&msg, nullptr, UpdateMessageId(), UpdateMessageId(), PM_REMOVE))
            continue;
        // A burst of notices is one update.
        while (PeekMessage(&msg, nullptr, UpdateMessageId(), UpdateMessageId(), PM_REMOVE)) {
        }
        HandleUpdate();
    }
}

void CGnssController::HandleUpdate()
{
    CGnssData data;
    if (m_receiver == nullptr || GetData(data) != 1 || m_active != 1 || data.UpdateKind != 1)
        return;
    ++m_updates;
    CGnssSolution* s = data.GetSolution();
    if (m_projectionWarned == 0 && s->Type != 2) {
        double north = 0, east = 0, elevation = 0;
        int result = m_converter.GeodeticToGrid(s->Latitude, s->Longitude, s->Height, &north, &east, &elevation);
        std::lock_guard<std::mutex> lock(m_warningLock);
        if (result == 2)
            m_projectionWarning = LoadStr(26446,
                "Warning! The current GPS position does not fall within the range of the selected map "
                "projection. Please select another coordinate system if necessary.");
        else if (result == 4)
            m_projectionWarning = m_converter.GetLastMessage();
        m_projectionWarned = 1;
    }
}

CString CGnssController::GetSolutionName(int solutionType, int longForm)
{
    bool full = longForm != 0;
    switch (solutionType) {
    case 2:
        return full ? LoadStr(26447, "No Solution") : LoadStr(26449, "No Sol");
    case 8:
        return full ? LoadStr(26444, "Autonomous") : LoadStr(26450, "Auton");
    case 16:
        return LoadStr(26451, "No Link");
    case 32:
        return LoadStr(26457, "DGPS");
    case 64:
        return LoadStr(26452, "SBAS");
    case 128:
        return LoadStr(26453, "Landstar");
    case 256:
        return LoadStr(26454, "CDGPS");
    case 512:
        return LoadStr(26455, "OmniVBS");
    case 1024:
        return LoadStr(26456, "OmniHP");
    case 2048:
        return LoadStr(26458, "RTK Float");
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return LoadStr(26459, "RTK Fixed");
    default:
        return LoadStr(26448, "No Data");
    }
}

int CGnssController::GetRawSolutionCode(int solutionType)
{
    switch (solutionType) {
    case 8:
    case 16:
        return 2;
    case 32:
    case 128:
    case 256:
    case 512:
        return 6;
    case 64:
        return 7;
    case 1024:
    case 2048:
        return 3;
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return 4;
    default:
        return 0;
    }
}
