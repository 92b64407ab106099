// Motorised instruments: prism search, lock and target recognition,
// turning and setting the horizontal circle, tracking measurement with its
// live display, and joystick moves. Commands are composed at run time for
// each model family.
#include "platform/base/NumberText.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2ReplyCommon.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "gnss/CGPSSerial.h"
#include "mapview/CNDCView.h"
#include "measure/CObsToolbar.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinApi.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2CfgSearchDlg.h"
#include "stakeout/CStakeBar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// An angle or distance not read.
using t2reply::kUnset;
constexpr double kPi = 3.1415926535898;
// The longest wait for the mutex that guards the tracked reading. The callers that use it give up
// when it runs out, so a poll is skipped rather than held up.
constexpr DWORD kTrackMutexWaitMs = 500;

double Radians(double degrees) { return degrees * kPi / 180.0; }
// A full circle is 400 gon, so 90 degrees become 100.
double Gons(double degrees) { return degrees * 400.0 / 360.0; }

// Into [0, 360) by one addition or subtraction.
double Turned(double angle)
{
    // The input must be no more than one turn outside the range: -30 becomes 330 and 370 becomes
    // 10, but -400 would only reach -40. Sums and differences of two angles already in the range
    // meet this.
    if (angle < 0.0)
        angle += 360.0;
    else if (angle >= 360.0)
        angle -= 360.0;
    return angle;
}

// The parts are kept as doubles because the commands print them with %.0f formats.
struct Dms {
    double d, m, s;
};

Dms SplitWhole(double angle)
{
    Dms r {};
    CT2Instrument::SplitDms(angle, &r.d, &r.m, &r.s, 0);
    return r;
}

} // namespace

// Shorthand for commands composed at run time: it passes a length of 0 and the model's separator
// to SendCommand.
int CT2Instrument::SendPlain(
    const char* text, int timeout, int cancellable, const CString& caption, const CString& message, int* cancelled)
{
    return SendCommand(text, 0, m_model.separator, timeout, cancellable, cancelled, caption, message, 1);
}

// ---- lock and target recognition ----

void CT2Instrument::SetLock(int on)
{
    // This notes only what was asked for. Whether the prism is really locked is in m_lockState,
    // which is not touched here, so callers that need to know must look there afterwards.
    m_lockRequested = on;
    if (on == 1) {
        // Lock and ATR exclude each other, so switching one on first switches the other off. The
        // off branches do not call back, which keeps SetLock and SetAtr from calling each other
        // without end.
        SetAtr(0);
        if (m_model.LockOn.length != 0) {
            // A slot length of 0 means the model has no such command; a negative length is still
            // sent, passed on as 0.
            const int length = m_model.LockOn.length > 0 ? m_model.LockOn.length : 0;
            SendCommand(m_model.LockOn.text, length, m_model.separator, m_model.LockOn.timeout, 1, nullptr, CString(),
                CString(), 1);
        }
    } else if (m_model.LockOff.length != 0) {
        SendSlot(m_model.LockOff, 0, 0);
    }
}

void CT2Instrument::SetAtr(int on)
{
    if (on == 1) {
        SetLock(0);
        if (m_model.AtrOn.length != 0)
            SendSlot(m_model.AtrOn, 0, 0);
        // TurnTo reads this flag for model 0x40001 to decide whether its command has to contain
        // the ATR part.
        m_atrEnabled = 1;
    } else {
        if (m_model.AtrOff.length != 0)
            SendSlot(m_model.AtrOff, 0, 0);
        m_atrEnabled = 0;
    }
}

int CT2Instrument::HasAtr() const
{
    return m_model.AtrOn.length != 0 || m_model.AtrOff.length != 0 || m_model.FineSearch.length != 0 ? 1 : 0;
}

int CT2Instrument::IsSearchModeSupported(int mode) const
{
    // Modes are bits, and all bits of the mode must be in the model's mask. With a mask of 1056
    // (1024 + 32), mode 32 gives 1 and mode 64 gives 0.
    return (mode & m_model.RcSearchFinish.searchModes) == mode ? 1 : 0;
}

// Returns 1 at once when the model has no fine search, so callers can go on as if it had
// succeeded. Model 0x20001 needs a second command that waits for the outcome; the others are done
// with the slot alone.
int CT2Instrument::FineSearch()
{
    if (m_model.FineSearch.length == 0)
        return 1;
    if (m_model.code != 0x20001)
        return SendSlot(m_model.FineSearch, 5, 0);
    // The repeat flag and the start time are set before anything is sent, so they are in place
    // when the wait for the search begins.
    m_model.Search.repeat = 1;
    m_searchStartTick = TickCountMs();
    SendSlot(m_model.FineSearch, 5, 0);
    char search[16] = "C50070\x03";
    int result = SendCommand(search, 0, m_model.separator, 40, 0, nullptr, LoadStr(64910, "Searching"), CString(), 1);
    // Two things must hold: the command went through, and the status left behind by the exchange
    // is 1.
    return result == 1 && m_measureStatus == 1 ? 1 : 0;
}

int CT2Instrument::EndSearch()
{
    // The remote control is told first, on its own port, and only if that port is open. The return
    // value speaks for the instrument's command alone and is 0 when the model has none.
    if (m_model.RcSearchFinish.length > 0 && m_model.RcSearchFinish.text[0] != '\0' && m_rcPort->IsOpen())
        SendSlot(m_model.RcSearchFinish, 0, 1);
    if (m_model.SearchFinish.length == 0)
        return 0;
    return SendSlot(m_model.SearchFinish, 0, 0);
}

// Stops tracking, tries to lock again if asked, and otherwise composes a preparing and a searching
// command for the model and sends them. Success ends with lock or ATR on, failure with EndSearch.
// Since result starts at 1, a prism that is already locked counts as found without a search.
int CT2Instrument::Search(int relock, int* cancelled)
{
    int result = 1;
    if (cancelled != nullptr)
        *cancelled = 0;
    const bool trackingWasOn = m_trackingOn == 1;
    // Read before the relock below, because a lock held on entry and one just regained are treated
    // differently later on.
    const bool lockedAtEntry = m_lockState.load() == 1;
    // With force 0 this does nothing for model 0x80001, whose tracking flag stays as it is.
    if (trackingWasOn)
        SetTracking(0, 0);
    const uint32_t code = m_model.code;
    T2SearchSettings& s = m_currentProfile.Search;

    if (relock == 1 && m_lockState.load() != 1) {
        if ((code == 0x10001 || code == 0x10002 || code == 0x20008 || code == 0x80001) && m_model.LockOn.length != 0) {
            SetLock(1);
            // The instrument gets a pause before the status is polled; the lock state is then read
            // again to decide whether a search is still needed.
            SleepMs(DevicePauseMs(1.0));
            PollStatus();
        } else if (code == 0x20001) {
            SendCommand("T34083\x03", 7, m_model.separator, 0, 0, nullptr, CString(), CString(), 1);
            // Up to three polls, ending as soon as the lock is reported.
            for (int i = 0; i < 3 && m_lockState.load() != 1; ++i) {
                SleepMs(DevicePauseMs(1.0));
                PollStatus();
            }
        }
    }

    bool notSelected = false;
    // PrepareRcSearch writes into these buffers with a fixed limit of 512, so they must not be
    // made smaller without changing it there.
    char prepare[512] = "";
    char search[512] = "";
    // A search runs when there is no lock. Modes 64 and 128 also run when the prism was locked on
    // entry, but not when the relock above has only just gained the lock.
    if (m_lockState.load() != 1 || (lockedAtEntry && (s.SearchMode == 64 || s.SearchMode == 128))) {
        if (code == 0x10001) {
            // The profile's distance range is cut to 0 to 400 for this search: limits of -5 and
            // 1500 are sent as 0 and 400.
            const double min = m_currentProfile.EDMDistMin < 0.0 ? 0.0 : m_currentProfile.EDMDistMin;
            const double max = m_currentProfile.EDMDistMax > 400.0 ? 400.0 : m_currentProfile.EDMDistMax;
            // The switch-on command must be of the same kind as the model's switch-off command, so
            // the text of LockOff decides which of the two forms is used.
            const char* prefix = std::strcmp(m_model.LockOff.text, "%R1Q,9020,9020:0\r\n") == 0
                ? "%R1Q,9020,9020:1\r\n"
                : "%R1Q,18007,18007:1\r\n";
            switch (s.SearchMode) {
            case 32:
                std::snprintf(prepare, sizeof prepare, "%s", prefix);
                std::snprintf(search, sizeof search, "%%R1Q,9029,9029:%f,%f,0\r\n", s.SearchRangeHorz,
                    s.SearchRangeVert);
                break;
            case 64:
            case 128:
                std::snprintf(prepare, sizeof prepare, "%s%%R1Q,9047,9047:%.0f,%.0f\r\n%%R1Q,9048,9048:1\r\n", prefix,
                    min, max);
                // Modes 64 and 128 share the command and differ only in its first argument, 1
                // against -1.
                std::snprintf(search, sizeof search, "%%R1Q,9051,9051:%s,1\r\n", s.SearchMode == 64 ? "1" : "-1");
                break;
            case 256:
                std::snprintf(prepare, sizeof prepare,
                    "%s%%R1Q,9047,9047:%.0f,%.0f\r\n%%R1Q,9048,9048:1\r\n%%R1Q,9043,9043:%f,%f,%f,%f,1\r\n",
                    prefix, min, max, ShownValue(s.SearchCenterHorz, 6), ShownValue(s.SearchCenterVert, 6),
                    s.SearchRangeHorz, s.SearchRangeVert);
                std::snprintf(search, sizeof search, "%s", "%R1Q,9052,9052:\r\n");
                break;
            // A mode that this model cannot use sends nothing; the question further down offers to
            // choose another.
            default: notSelected = true; break;
            }
            if (!notSelected)
                SetAtr(0);
        } else if (code == 0x10002) {
            if (s.SearchMode == 32) {
                std::snprintf(prepare, sizeof prepare, "%s", "SET/158/1\r\nPASSWORD\r\nGSI/EXTEND\r\nSET/40/2\r\n");
                std::snprintf(search, sizeof search, "POSIT/S/%f/%f\r\n", s.SearchRangeHorz, s.SearchRangeVert);
                SetAtr(0);
            } else {
                notSelected = true;
            }
        } else if (code == 0x80001) {
            double ch = s.SearchCenterHorz, cv = s.SearchCenterVert;
            if (s.SearchMode == 32) {
                cogo_obs_rec now {};
                // Mode 32 centres the window on where the instrument points now, while mode 16
                // takes the centre from the profile. If the reading fails, result is 0 and the
                // text composed below is not sent.
                if (Measure(&now, 2) != 1)
                    result = 0;
                ch = now.horizontal_angle;
                cv = now.zenith_angle;
            }
            if (s.SearchMode == 16 || s.SearchMode == 32) {
                // The window reaches half the range to each side of the centre and is sent in
                // gons. A horizontal centre of 90 degrees with a range of 10 gives 85 and 95
                // degrees, sent as 94.444444 and 105.555556.
                std::snprintf(prepare, sizeof prepare, "PV,4=2\x04PV,15=L%fR%fT%fB%f\x04",
                    ShownValue(Gons(ch - s.SearchRangeHorz / 2.0), 6),
                    ShownValue(Gons(ch + s.SearchRangeHorz / 2.0), 6),
                    ShownValue(Gons(cv + s.SearchRangeVert / 2.0), 6),
                    ShownValue(Gons(cv - s.SearchRangeVert / 2.0), 6));
                std::snprintf(search, sizeof search, "%s", "PV,13\x04");
                SetAtr(0);
            } else {
                notSelected = true;
            }
        } else if (code == 0x20001 || code == 0x20008) {
            if (s.SearchMode == 32) {
                char window[64];
                // Half ranges in whole degrees with four digits, vertical first: ranges of 20
                // vertical and 30 horizontal give ZC400100015d0. The check characters are appended
                // afterwards because they depend on the finished text.
                std::snprintf(window, sizeof window, "ZC4%04.0f%04.0fd%d", s.SearchRangeVert / 2.0,
                    s.SearchRangeHorz / 2.0, 0);
                AppendBcc(window);
                std::snprintf(prepare, sizeof prepare, "%s%s", window, code == 0x20001 ? "T34083\x03" : "T31086\x03");
                std::snprintf(search, sizeof search, "%s", "C50070\x03");
                // PrepareRcSearch puts other commands into this same slot, so the one that belongs
                // to this kind of search has to be set each time.
                if (code == 0x20001)
                    SetCommandText(m_model.SearchFinish, "T1C+000+000038\x03");
                m_model.Search.repeat = 1;
                m_searchStartTick = TickCountMs();
                SetAtr(0);
            } else if (code == 0x20001 && (s.SearchMode == 1024 || s.SearchMode == 4096)) {
                // The remote control search fills both buffers itself; when it returns 0, nothing
                // more is sent.
                result = PrepareRcSearch(s.SearchMode, prepare, search);
            } else {
                notSelected = true;
            }
        } else if (code == 0x40001) {
            if (s.SearchMode == 32) {
                double hd, hm, hs, vd, vm, vs;
                SplitDms(s.SearchRangeHorz, &hd, &hm, &hs, 0);
                SplitDms(s.SearchRangeVert, &vd, &vm, &vs, 0);
                // The ranges go out as degrees, a point, then two digits each of minutes and
                // seconds: 5.5 degrees are written 5.3000.
                std::snprintf(prepare, sizeof prepare, "*ST0\r\n*/PA 1,1,%.0f.%02.0f%02.0f,%.0f.%02.0f%02.0f\r\n", hd,
                    hm, hs, vd, vm, vs);
                std::snprintf(search, sizeof search, "%s", "*SJ000000\r\n");
            } else if (s.SearchMode == 2048) {
                std::snprintf(prepare, sizeof prepare, "%s", "*ST0\r\n*/PA 2,1,6.0000,6.0000\r\n");
                std::snprintf(search, sizeof search, "%s", "*SJ101000\r\n");
            } else {
                notSelected = true;
            }
            if (!notSelected)
                m_statusPaused.store(1);
        } else {
            // For any other model code the search fails without a question, since no choice of
            // mode would help.
            result = 0;
        }
        if (notSelected)
            result = 0;
        // A command longer than the model's command text is never sent cut
        // (nor its length claimed past what was kept).
        if (std::strlen(search) >= sizeof m_model.Search.text || std::strlen(prepare) >= sizeof m_model.SearchPrepare.text)
            result = 0;

        if (result == 1) {
            // The slots are given the texts that are about to be sent, so that code reading the
            // model's commands finds the search in progress.
            SetCommandText(m_model.SearchPrepare, prepare);
            SetCommandText(m_model.Search, search);
            m_searching = 1;
            if (prepare[0] != '\0')
                SendPlain(prepare, 0, 1, CString(), CString());
            // A search the transfer repeats while it waits is not retried on top.
            const int attempts = m_model.retries > 1 && m_model.Search.repeat == 1 ? 1 : m_model.retries;
            // The user can cancel only if the model has a command to end the search; otherwise the
            // instrument could not be told to stop.
            int sent = SendOn(0, attempts, search, 0, m_model.separator, m_model.Search.timeout,
                m_model.SearchFinish.length != 0 ? 1 : 0, cancelled, LoadStr(64910, "Searching"), CString(), 1);
            result = sent == 1 && m_measureStatus == 1 ? 1 : 0;
            m_searching = 0;
            if (result == 1) {
                m_statusPaused.store(0);
                // Model 0x10002 holds the prism with ATR, the others with lock. Either call
                // switches the opposite one off.
                if (code == 0x10002)
                    SetAtr(1);
                else
                    SetLock(1);
            } else {
                // When the end command did not go through, the response event is set, which
                // releases a wait on it, and the command is tried once more.
                if (EndSearch() == 0) {
                    if (m_responseEvent)
                        m_responseEvent->Set();
                    EndSearch();
                }
                m_statusPaused.store(0);
            }
        }
    }
    // Choosing a mode here does not start the search again: the method still returns 0, and the
    // caller has to call it anew.
    if (notSelected) {
        CMessageDlg box(LoadStr(65512, "TotalStation"));
        if (box.AskYesNo(
                LoadStr(65513, "Search mode not selected in instrument configuration. Set Search mode now?"))
            == 1) {
            CT2CfgSearchDlg page;
            page.DoModal();
        }
    }
    // Tracking is started again with force 1, so that model 0x80001 is not turned away by
    // SetTracking.
    if (trackingWasOn)
        SetTracking(1, 1);
    return result;
}

// The remote control (RC) finds the prism: by the streaming radio, or by
// the RC unit on its own port (or on the instrument port at 4800 baud when
// both are one port), with the send mutex held throughout so that no other
// command comes between.
int CT2Instrument::PrepareRcSearch(int mode, char* prepare, char* search)
{
    // Left empty because this method sends the preparing commands itself; Search skips an empty
    // text.
    prepare[0] = '\0';
    // Over the streaming radio no second port is involved: the commands are only composed here,
    // and Search sends them.
    if (m_currentProfile.Radio.RadioConnection == 3) {
        std::snprintf(prepare, 512, "%s", "\x02Kt93\x03");
        std::snprintf(search, 512, "%s", "\x02O81\x03");
        SetCommandText(m_model.SearchFinish, "\x03");
        m_model.Search.repeat = 1;
        SetAtr(0);
        return 1;
    }
    const T2PortSettings& port1 = m_currentProfile.Ports[0];
    const T2PortSettings& port2 = m_currentProfile.Ports[1];
    // Without a second port there is no way to reach the remote control.
    if (port2.port == 0)
        return 0;
    // The RC's own port was pulled: the search cannot start, and the crew
    // is told it is the RC link, not the instrument, that is gone.
    if ((port1.port != port2.port || port1.port == -1) && m_rcPortDead.load()) {
        m_measureStatus = kStatusRcLinkLost;
        return 0;
    }
    if (!LockPortForUser(4000))
        return 0;
    // Unlocks the send mutex on every way out of the method. It is declared only after the port
    // was obtained, so it does not unlock a mutex that was never taken.
    struct Release {
        NamedMutex* mutex;
        ~Release() { mutex->Unlock(); }
    } release { m_sendMutex.get() };
    // The check is off while the port is closed, reopened and silent, and comes back on after the
    // pause below. No return may be put in between without switching it on again.
    m_instrumentPort->SetInactivityCheck(0);
    const int rcLength = m_model.RcSearchStart.length > 0 ? m_model.RcSearchStart.length : 0;
    // Equal port numbers mean one shared port, except for -1, which is treated as two separate
    // ports even when both have it.
    if (port1.port != port2.port || port1.port == -1) {
        SendCommandRc(m_model.RcSearchStart.text, rcLength, m_model.separator, 0, 1, nullptr, CString(), CString(), 1);
    } else {
        // Closing a port sets its line ends back to CR: each reopening
        // gives them the model's again, or no reply would be cut out.
        m_instrumentPort->Close();
        m_instrumentPort->SetTerminators(m_model.terminators);
        // Only the baud rate differs from the profile's settings. The second Open puts the
        // profile's rate back, without which the instrument could not be reached afterwards.
        m_instrumentPort->Open(m_readerThreadId, port1.port, 4800, port1.dataBits, port1.stopBits, port1.parity, 0, 0, 0);
        SendCommand(m_model.RcSearchStart.text, rcLength, 0x03, 0, 1, nullptr, CString(), CString(), 1);
        m_instrumentPort->Close();
        m_instrumentPort->SetTerminators(m_model.terminators);
        m_instrumentPort->Open(
            m_readerThreadId, port1.port, port1.baud, port1.dataBits, port1.stopBits, port1.parity, 0, 0, 0);
    }
    SleepMs(DevicePauseMs(1.0));
    m_instrumentPort->SetInactivityCheck(1);
    // Mode 1024 uses a command that is not repeated, so Search may retry it. The other mode
    // repeats its command while waiting and first sends one more to the remote control if its port
    // is open.
    if (mode == 1024) {
        std::snprintf(search, 512, "%s", "ZRC000000075\x03");
        m_model.Search.repeat = 0;
    } else {
        if (m_rcPort->IsOpen())
            SendCommandRc("\x02I1072\x03", 7, m_model.separator, 0, 1, nullptr, CString(), CString(), 1);
        std::snprintf(search, 512, "%s", "C56064\x03");
        m_model.Search.repeat = 1;
    }
    SetCommandText(m_model.SearchFinish, "T30087\x03");
    SetAtr(0);
    return 1;
}

// ---- turning ----

int CT2Instrument::SendFinal(const char* text, int timeout, const CString& caption)
{
    // The flag marks the turn for the length of the wait. The status is set to 1 beforehand so
    // that a failure left over from an earlier command does not count against this one.
    m_turning = 1;
    m_measureStatus = 1;
    int sent = SendCommand(text, 0, m_model.separator, timeout, 1, nullptr, caption, CString(), 1);
    m_turning = 0;
    if (sent == 1 && m_measureStatus == 1)
        return 1;
    // A timeout of 0 means the model's own, so that is the number of seconds to show.
    ReportWaitEnd(caption, timeout > 0 ? timeout : m_model.timeout);
    return 0;
}

// Brings both angles into one turn, composes the model's positioning command and sends it with
// SendFinal. Returns 1 only when the turn was confirmed, and 0 for a model without such a command,
// in which case nothing is sent.
int CT2Instrument::TurnTo(double horizontal, double zenith, int precise)
{
    const double h = Turned(horizontal);
    const double v = Turned(zenith);
    const uint32_t code = m_model.code;
    const int wait = m_model.Turn.timeout;
    const CString positioning = LoadStr(65514, "Positioning");
    char text[512] = "";
    CString caption;
    const Dms hd = SplitWhole(h), vd = SplitWhole(v);
    switch (code) {
    case 0x10001:
    case 0x10010:
        // This family takes radians: a zenith angle of 90 degrees is sent as 1.570796.
        std::snprintf(text, sizeof text, "%%R1Q,9027,9027:%f,%f,%d,0,0\r\n", ShownValue(Radians(h), 6),
            ShownValue(Radians(v), 6), precise ? 1 : 0);
        caption = positioning;
        SetLock(0);
        break;
    case 0x10002:
        std::snprintf(text, sizeof text,
            "PASSWORD\r\nGSI/EXTEND\r\nSET/40/2\r\nPOSIT/A/%.0f.%02.0f%02.0f/%.0f.%02.0f%02.0f\r\n", hd.d, hd.m, hd.s,
            vd.d, vd.m, vd.s);
        SetLock(0);
        break;
    case 0x40001:
        // The command ends by setting the mode again, *ST3 while tracking and *ST1 otherwise, and
        // adds the ATR part if ATR is on. Without the right ending the turn would leave the
        // instrument in another mode than m_trackingOn says.
        std::snprintf(text, sizeof text,
            "*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*DHA%03.0f%02.0f%02.0fVA%03.0f%02.0f%02.0f\r\n%s%s", hd.d, hd.m, hd.s,
            vd.d, vd.m, vd.s, m_atrEnabled == 1 ? "*/PA 1,0,1.3000,1.3000\r\n" : "",
            m_trackingOn == 1 ? "*ST3\r\n" : "*ST1\r\n");
        caption = positioning;
        SetLock(0);
        break;
    case 0x80001:
        // The two formats take the same arguments, horizontal first, so the choice between them
        // needs no second call.
        std::snprintf(text, sizeof text, precise ? "PV,7=%f:5#%f:5\x04" : "PV,7=%f:60#%f:60\x04",
            ShownValue(Gons(h), 6), ShownValue(Gons(v), 6));
        SetLock(0);
        break;
    case 0x80002:
    case 0x200008:
        std::snprintf(text, sizeof text, "WG,27=%.0f.%02.0f%02.0f\r\nWG,26=%.0f.%02.0f%02.0f\r\n%s", hd.d, hd.m, hd.s,
            vd.d, vd.m, vd.s, code == 0x80002 ? "WS=PH5V5\r\n" : "WS=PH50V50\r\n");
        break;
    case 0x20002:
        // The zenith angle comes before the horizontal one here, the reverse of the other
        // families.
        std::snprintf(text, sizeof text, "TFA+%03.0f%02.0f%02.0f+%03.0f%02.0f%02.0fd", vd.d, vd.m, vd.s, hd.d, hd.m,
            hd.s);
        AppendBcc(text);
        SetLock(0);
        break;
    case 0x20001:
    case 0x20008: {
        // These models are turned by a difference, not to a position, so the present direction has
        // to be measured first. Without it no move is sent.
        cogo_obs_rec now {};
        if (Measure(&now, 2) != 1) {
            ReportWaitEnd(positioning, m_model.AngleRead.timeout > 0 ? m_model.AngleRead.timeout : m_model.timeout);
            return 0;
        }
        // The differences are reduced to the shorter way round: from 350 to 10 degrees gives -340,
        // which becomes +20.
        double dh = h - now.horizontal_angle, dv = v - now.zenith_angle;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
        if (dv > 180.0)
            dv -= 360.0;
        else if (dv < -180.0)
            dv += 360.0;
        const Dms mh = SplitWhole(std::fabs(dh)), mv = SplitWhole(std::fabs(dv));
        char move[64];
        // The sign of the vertical part is reversed: a zenith angle that grows by 5 degrees with a
        // horizontal turn of +20 gives T10-0050000+0200000d before the check characters.
        std::snprintf(move, sizeof move, "T10%c%03.0f%02.0f%02.0f%c%03.0f%02.0f%02.0fd", dv >= 0.0 ? '-' : '+', mv.d,
            mv.m, mv.s, dh >= 0.0 ? '+' : '-', mh.d, mh.m, mh.s);
        AppendBcc(move);
        // Normally the move is sent first and a second command then waits for its end. Over the
        // streaming radio a short command goes ahead and the move itself is the one waited for.
        if (m_currentProfile.Radio.RadioConnection != 3) {
            SetLock(0);
            SendPlain(move, 0, 1, CString(), CString());
            std::snprintf(text, sizeof text, "%s", "C50070\x03");
            caption = positioning;
        } else {
            SendPlain("N078\x03", wait, 1, CString(), CString());
            std::snprintf(text, sizeof text, "%s", move);
        }
        break;
    }
    default: return 0;
    }
    SetCommandText(m_model.Turn, text);
    return SendFinal(text, wait, caption);
}

// Measures the present direction and adds the differences. TurnTo brings the sums back into one
// turn, for example 350 + 20 to 10, so a difference must not exceed a full turn.
int CT2Instrument::TurnBy(double horizontal, double vertical, int precise)
{
    cogo_obs_rec now {};
    if (Measure(&now, 2) != 1)
        return 0;
    return TurnTo(now.horizontal_angle + horizontal, now.zenith_angle + vertical, precise);
}

// Gives the present direction the reading passed in, without turning the instrument. Each family
// gets the angle in its own notation; an unknown model returns 0 with nothing sent.
int CT2Instrument::SetHorizontalAngle(double angle)
{
    const double a = Turned(angle);
    const Dms d = SplitWhole(a);
    char text[256] = "";
    switch (m_model.code) {
    case 0x10001:
    case 0x10010:
        SendPlain("%R1Q,2008,2008:3\r\n", 0, 0, CString(), CString());
        std::snprintf(text, sizeof text, "%%R1Q,2113,2113:%f\r\n", ShownValue(Radians(a), 6));
        break;
    // Decimal degrees times 100000, filled to eight digits: 90.5 is sent as 09050000. Most other
    // families here get degrees, minutes and seconds.
    case 0x10002: std::snprintf(text, sizeof text, "PUT/21...3+%08.0f \r\n", a * 100000.0); break;
    case 0x20001:
    case 0x20008: {
        char body[64];
        std::snprintf(body, sizeof body, "ZB1+%03.0f%02.0f%02.0fd", d.d, d.m, d.s);
        AppendBcc(body);
        if (m_currentProfile.Radio.RadioConnection == 3)
            std::snprintf(text, sizeof text, "N078\x03%sF123118\x03", body);
        else
            std::snprintf(text, sizeof text, "%s", body);
        break;
    }
    case 0x20002: {
        char body[64];
        std::snprintf(body, sizeof body, "J+%03.0f%02.0f%02.0fd", d.d, d.m, d.s);
        AppendBcc(body);
        std::snprintf(text, sizeof text, "J074\x03%s", body);
        break;
    }
    case 0x40001:
        std::snprintf(text, sizeof text, "*ST0\r\n/Dc %.0f.%02.0f%02.0f\r\n%s", d.d, d.m, d.s,
            m_trackingOn == 1 ? "*ST3\r\n" : "*ST1\r\n");
        break;
    case 0x40002:
    case 0x4000001: std::snprintf(text, sizeof text, "/Dc %.0f.%02.0f%02.0f\r\n", d.d, d.m, d.s); break;
    case 0x80001: {
        // This model is sent a value worked out from the wanted angle, m_horzAngle and the
        // measured direction. Both the measurement and the RG,102 exchange must succeed first,
        // because the sum is formed from what they leave behind.
        cogo_obs_rec now {};
        if (Measure(&now, 2) != 1)
            return 0;
        if (SendPlain("RG,102\x04", 0, 1, CString(), CString()) != 1)
            return 0;
        double g = Gons(a + m_horzAngle - now.horizontal_angle);
        // fmod keeps the sign, so a negative rest is lifted by 400. With a wanted angle of 10,
        // m_horzAngle 100 and a measured 120, the sum of -10 degrees is -11.111111 gon and is sent
        // as 388.888889.
        g = std::fmod(g, 400.0);
        if (g < 0.0)
            g += 400.0;
        std::snprintf(text, sizeof text, "WG,102=%f\x04", ShownValue(g, 6));
        break;
    }
    case 0x80002:
    case 0x200001:
    case 0x200002:
    case 0x200008: std::snprintf(text, sizeof text, "WG,21=%.0f.%02.0f%02.0f\r\n", d.d, d.m, d.s); break;
    case 0x400001: {
        char body[64];
        std::snprintf(body, sizeof body, "CT\x02!HAN%03.0f%02.0f%02.0f\x03", d.d, d.m, d.s);
        // The check character is the sum of the bytes of body, modulo 64, plus 32, which keeps it
        // between 32 and 95. A sum of 1000 leaves 40 and gives 72, the letter H. The leading \x01
        // is not part of the sum.
        int sum = 0;
        for (const char* p = body; *p != '\0'; ++p)
            sum += static_cast<unsigned char>(*p);
        std::snprintf(text, sizeof text, "\x01%s%c\x04\r\n", body, static_cast<char>(sum % 64 + 32));
        break;
    }
    case 0x800001: std::snprintf(text, sizeof text, "!KHz   |%11.0f.%02.0f%02.0f DMS \r\n", d.d, d.m, d.s); break;
    default: return 0;
    }
    SetCommandText(m_model.SetAngle, text);
    if (SendPlain(text, 0, 1, CString(), CString()) == 1)
        return 1;
    ReportWaitEnd(CString(), m_model.timeout);
    return 0;
}

// ---- tracking ----

void CT2Instrument::MapClearNavigationArrow()
{
    // The map view hands the change to the user-interface thread.
    if (CNDCView* view = GetAppMapView())
        view->ClearNavigationArrow();
}

// Rewrites the mode ending of the stored commands so that sending one of them keeps tracking on or
// off as it is. Both endings have four characters, so the slots' lengths stay right, and a second
// call with the same value finds nothing to replace.
void CT2Instrument::SwitchSrxSuffix(int on)
{
    const char* from = on == 1 ? "*ST1" : "*ST3";
    const char* to = on == 1 ? "*ST3" : "*ST1";
    T2Command* slots[] = { &m_model.LevelStop, &m_model.GuideLightOff, &m_model.GuideLightHigh,
        &m_model.InstrumentInfo, &m_model.LockOn, &m_model.LockOff, &m_model.PrismConstantZero,
        &m_model.DistanceFinish, &m_model.AtrOn, &m_model.AtrOff, &m_model.SearchFinish, &m_model.PrismMode,
        &m_model.ReflectorlessMode, &m_model.AngleRead };
    for (T2Command* slot : slots)
        ReplaceInCommand(slot->text, from, to);
}

void CT2Instrument::SetTracking(int on, int force)
{
    // Model 0x80001 changes its tracking only when forced; the return comes before m_trackingOn is
    // written, so the flag keeps its old value.
    if (force == 0 && m_model.code == 0x80001)
        return;
    m_trackingOn = on;
    if (on == 1) {
        // A reading from before tracking started (the last tracked shot, at
        // another target) is no tracked reading: a shot in the tracking
        // mode stores only what tracking read since.
        StoreTrackedTriple(kUnset, kUnset, kUnset, 0);
        if (m_model.TrackingStart.length != 0)
            SendSlot(m_model.TrackingStart, 0, 0);
    } else if (m_model.TrackingStop.length != 0) {
        SendSlot(m_model.TrackingStop, 0, 0);
        MapClearNavigationArrow();
    }
    // The stored commands must change together with m_trackingOn, because TurnTo and
    // SetHorizontalAngle choose their endings from that flag.
    if (m_model.code == 0x40001)
        SwitchSrxSuffix(on);
}

// One polling step: asks for a reading and passes it on to the map and the display. Returns 0 when
// the model has no tracking read, tracking is off, the prism is not locked or the reading cannot
// be used.
int CT2Instrument::PollTracking()
{
    if (m_model.TrackingRead.length == 0 || m_trackingOn != 1)
        return 0;
    // Without lock the last reading no longer describes the prism, so the arrow and the three
    // values are cleared. If the mutex is not obtained in time, the values stay until a later
    // poll.
    if (m_lockState.load() != 1) {
        MapClearNavigationArrow();
        NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
        if (lock.IsHeld())
            m_trackHorzAngle = m_trackVertAngle = m_trackSlopeDist = kUnset;
        return 0;
    }
    // A negative length sends no request; the reading already stored is processed instead.
    if (m_model.TrackingRead.length >= 1) {
        if (SendSlot(m_model.TrackingRead, 0, 0) != 1)
            return 0;
    }
    return ProcessTrackedObservation();
}

int CT2Instrument::ProcessTrackedObservation()
{
    int result = IsSetupComplete();
    if (result != 1)
        return 0;
    double h = kUnset, v = kUnset, s = kUnset;
    if (!GetTracked(&h, &v, &s))
        return 0;
    // An incomplete reading gives no point, but the method goes on, so the display below still
    // shows the parts that were read.
    if (h == kUnset || v == kUnset || s == kUnset)
        result = 0;
    cogo_point_rec point;
    cogo_point_init(&point);
    if (result == 1) {
        // The prism offset is added while the distance is still in metres, before the conversion
        // to project units.
        const double slope = MetresToProject(s + GetPrismOffset(1));
        if (m_trackingOn == 1)
            m_targetHeightMode = 1;
        const double height = MetresToProject(GetObservation(m_targetHeightMode));
        result = ComputeObservedPoint(h, v, slope, height, &point, 0, nullptr);
        // The project's settings belong to the user-interface thread.
        const cogo_obs_rec tracked { h, v, slope, height };
        RunOnUiThread([tracked] {
            if (CKestrelwickApp* app = GetApp())
                app->GetJobSettings()->tracked_observation = tracked;
        });
    }
    if (result == 1) {
        const uint64_t now = TickCountMs();
        // Speed needs an earlier valid point and a later time; otherwise it is set to 0, which
        // also rules out a division by zero. A move of 3 metres in 1500 ms gives 2 metres per
        // second.
        if (m_trackTick != 0 && now > m_trackTick && cogo_is_valid(m_trackedPoint.east)) {
            double distance = cogo_distance(&m_trackedPoint, &point);
            if (CKestrelwickApp* app = GetApp())
                distance = app->GetUnitsSettings()->ConvertDistance(distance, 0, CUnitsSettings::kUnitMetre);
            m_trackSpeed = distance / ((now - m_trackTick) / 1000.0);
            m_trackDirection = cogo_azimuth(&m_trackedPoint, &point);
        } else {
            m_trackSpeed = 0.0;
            m_trackDirection = 0.0;
        }
        // Kept as the starting point for the speed and direction of the next reading; an unusable
        // reading does not replace it.
        m_trackedPoint = point;
        m_trackTick = now;
    }
    if (m_trackDisplay == 1)
        ShowTrackedObservation(h, v, s, kUnset, 1);
    if (result == 1) {
        if (CNDCView* view = GetAppMapView()) {
            view->UpdateCurrentPosition(
                point.north, point.east, point.elevation, m_trackSpeed.load(), m_trackDirection.load());
            if (m_mapAutoCenter == 1) {
                // The point is copied into the posted work, because the local one is gone by the
                // time it runs.
                cogo_point_rec centre = point;
                view->Post([view, centre] { view->CenterOn(&centre, 0); });
            }
        }
    }
    return result;
}

void CT2Instrument::ReadTrackedPoint()
{
    if (m_trackDisplay != 1)
        return;
    // A positive length asks the instrument first, 0 means the model has no such reading, and a
    // negative length shows what is already stored.
    if (m_model.TrackedPointRead.length >= 1) {
        if (SendSlot(m_model.TrackedPointRead, 0, 0) != 1)
            return;
    } else if (m_model.TrackedPointRead.length == 0) {
        return;
    }
    NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
    if (!lock.IsHeld())
        return;
    // m_trackUpdated decides whether this reading becomes the new reference. It is cleared under
    // the same mutex, so a reading is taken as new only once.
    ShowTrackedObservation(m_trackHorzAngle, m_trackVertAngle, m_trackSlopeDist, kUnset, m_trackUpdated);
    m_trackUpdated = 0;
}

void CT2Instrument::ShowTrackedObservation(
    double horizontal, double zenith, double slope, double targetHeight, int newReference)
{
    // The first call sets the reference whatever newReference says; later calls replace it only
    // when asked.
    if (!m_haveTrackReference || newReference == 1) {
        m_trackReference = { horizontal, zenith, slope, targetHeight };
        // An unread distance is left as it is, because adding the offset would turn the marker
        // into a number that looks like a reading.
        if (m_trackReference.slope_distance != kUnset)
            m_trackReference.slope_distance = MetresToProject(m_trackReference.slope_distance + GetPrismOffset(1));
        m_haveTrackReference = true;
    }
    // The observation bar formats on this thread and posts its own update;
    // the stake bar is handed over to the user-interface thread.
    const cogo_obs_rec reference = m_trackReference;
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
        app->GetMainFrame()->GetObsToolbar()->ShowObservation(horizontal, zenith, slope, targetHeight,
            reference.horizontal_angle, reference.zenith_angle, reference.slope_distance, reference.target_height);
    // The frame and the bar are looked up again when the work runs, since either may be gone by
    // then.
    RunOnUiThread([horizontal, zenith, slope, targetHeight] {
        CKestrelwickApp* app = GetApp();
        CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
        if (frame == nullptr)
            return;
        if (CStakeBar* bar = frame->GetStakeBar())
            bar->SetObservation(horizontal, zenith, slope, targetHeight);
    });
}

namespace {

// The thread of the main window is the user-interface thread; before that
// window exists (or after it went) it is the thread that runs the
// application. 0 when there is neither.
DWORD UserInterfaceThreadId()
{
    // Read without making a frame: any thread may ask.
    CKestrelwickApp* app = GetApp();
    CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
    const HWND window = main != nullptr ? main->GetSafeHwnd() : nullptr;
    // The system returns 0 for a window that no longer exists, which leads on to the application's
    // own thread.
    DWORD ui = window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
    if (ui == 0 && app != nullptr)
        ui = app->m_nThreadID;
    return ui;
}

} // namespace

bool CT2Instrument::IsUserInterfaceThread()
{
    const DWORD ui = UserInterfaceThreadId();
    // With no known user-interface thread the answer is yes, in step with RunOnUiThread, which
    // then does the work on the calling thread.
    return ui == 0 || ui == GetCurrentThreadId();
}

void CT2Instrument::ReportWaitEnd(const CString& caption, int seconds)
{
    // The message box is shown only on the user-interface thread and only when wait windows are
    // wanted, so the status thread and other background work fail silently and callers must still
    // check the return value.
    if (m_showWaitWindows != 1 || IsStatusThread() || !IsUserInterfaceThread())
        return;
    CString text;
    // The reason comes from the last wait, so this has to be called before another command is
    // sent.
    switch (m_waitEnd.load()) {
    case T2WaitEnd::TimedOut:
        text.Format("No reply from the instrument within %d s: it may not have finished.", seconds);
        break;
    case T2WaitEnd::Cancelled: text = "The wait was cancelled: the instrument may not have finished."; break;
    case T2WaitEnd::LinkLost: text = "The connection to the instrument was lost."; break;
    default: text = "The instrument did not carry out the command."; break;
    }
    CMessageDlg box(caption.IsEmpty() ? LoadStr(65500, "Total Station") : caption);
    box.ShowOk(text);
}

void CT2Instrument::RunOnUiThread(std::function<void()> work)
{
    // The work runs here when no user-interface thread is known.
    const DWORD ui = UserInterfaceThreadId();
    // Work is done at once on the right thread and also when it cannot be posted. Callers
    // therefore must not count on it being finished, or still pending, when this returns.
    if (ui == 0 || ui == GetCurrentThreadId() || !PostThreadWork(ui, work))
        work();
}

int CT2Instrument::MoveJoystick(int key, int speed)
{
    // Speeds are held to 0 to 3; 0 stops the movement whatever the key.
    if (speed < 0)
        speed = 0;
    if (speed > 3)
        speed = 3;
    struct Speeds {
        double s[3];
    };
    const uint32_t code = m_model.code;
    Speeds table = { { 10, 20, 40 } };
    if (code == 0x10001)
        table = { { 0.06, 0.13, 0.26 } };
    else if (code == 0x20001)
        table = { { 20, 85, 105 } };
    else if (code == 0x20008)
        table = { { 70, 85, 105 } };
    else if (code == 0x40001)
        table = { { 11, 13, 16 } };
    // Speeds 1 to 3 pick the first to third value, so speed 2 on model 0x20001 is 85.
    const double step = speed == 0 ? 0.0 : table.s[speed - 1];
    // Up raises the telescope: the zenith angle falls, except on the
    // Topcon robots, whose vertical axis runs the other way.
    const bool topcon = code == 0x20001 || code == 0x20008;
    double h = 0.0, v = 0.0;
    // These are the Windows codes of the arrow keys: left, right, up and down. Any other key
    // leaves both speeds at 0 and so works as a stop.
    switch (key) {
    case 0x25: h = step; break;
    case 0x27: h = -step; break;
    case 0x26: v = topcon ? step : -step; break;
    case 0x28: v = topcon ? -step : step; break;
    default: break;
    }
    char text[128];
    switch (code) {
    case 0x10001:
        // Stopping takes its own pair of commands. The lock is released only for a move.
        if (h == 0.0 && v == 0.0) {
            std::snprintf(text, sizeof text, "%s", "%R1Q,6002,6002:0\r\n%R1Q,6001,6001:2\r\n");
        } else {
            SetLock(0);
            std::snprintf(text, sizeof text, "%%R1Q,6001,6001:1\r\n%%R1Q,6004,6004:%f,%f\r\n", h, v);
        }
        return SendPlain(text, 0, 0, CString(), CString());
    case 0x20001:
    case 0x20008: {
        SetLock(0);
        // The two models take the parts in opposite order. The left key at speed 2 gives
        // T1C+000+085 on 0x20001 and T1C+085+000 on 0x20008.
        if (code == 0x20001)
            std::snprintf(text, sizeof text, "T1C%+04.0f%+04.0f", v, h);
        else
            std::snprintf(text, sizeof text, "T1C%+04.0f%+04.0f", h, v);
        AppendBcc(text);
        // A stop is followed by one more command, added after the check characters because they
        // cover only the first one.
        if (h == 0.0 && v == 0.0)
            std::strncat(text, "ZB52031\x03", sizeof text - std::strlen(text) - 1);
        return SendPlain(text, 0, 0, CString(), CString());
    }
    case 0x40001: {
        const bool moving = h != 0.0 || v != 0.0;
        // The state is cleared at once, without waiting for a status poll, which is paused while
        // the instrument moves.
        if (m_lockState.load() == 1) {
            SetLock(0);
            m_lockState.store(0);
        }
        std::snprintf(text, sizeof text, "*ST0\r\n*JH%+03.0fV%+03.0f\r\n%s", h, v,
            moving ? "" : (m_trackingOn == 1 ? "*ST3\r\n" : "*ST1\r\n"));
        // Moving pauses the status polling and switches the inactivity check off, and only the
        // stop undoes both. Every move must therefore be followed by a call with speed 0.
        if (moving) {
            m_statusPaused.store(1);
            int sent = SendPlain(text, m_model.timeout + 1, 0, CString(), CString());
            m_instrumentPort->SetInactivityCheck(0);
            return sent;
        }
        m_statusPaused.store(0);
        int sent = SendPlain(text, 0, 0, CString(), CString());
        m_instrumentPort->SetInactivityCheck(1);
        return sent;
    }
    default:
        // For the other models nothing is sent here: the speeds are only kept in the members, and
        // the method reports success.
        m_joystickHorz = h;
        m_joystickVert = v;
        return 1;
    }
}
