// The controller's query thread: receiver queries asked for by windows run
// here, so that a receiver that takes seconds to answer (or never does)
// holds up no window.
#include "gnss/CGnssController.h"

void CGnssController::QueueReceiverQuery(std::function<int(CGnssReceiver&)> query, std::function<void(int)> done)
{
    {
        std::lock_guard<std::mutex> lock(m_queryLock);
        if (m_queryStop)
            return;
        m_queries.push_back({ std::move(query), std::move(done) });
        if (!m_queryThread.IsStarted() && !m_queryThread.Start([this] { QueryLoop(); })) {
            m_queries.pop_back();
            return;
        }
    }
    m_queryWake.notify_one();
}

int CGnssController::GetPendingQueryCount() const
{
    std::lock_guard<std::mutex> lock(m_queryLock);
    return static_cast<int>(m_queries.size()) + m_queryRunning;
}

void CGnssController::QueryLoop()
{
    for (;;) {
        ReceiverQuery next;
        {
            std::unique_lock<std::mutex> lock(m_queryLock);
            m_queryWake.wait(lock, [this] { return m_queryStop || !m_queries.empty(); });
            if (m_queryStop)
                return;
            next = std::move(m_queries.front());
            m_queries.pop_front();
            m_queryRunning = 1;
        }
        int answer = 0;
        {
            // The driver is not deleted while the query runs on it.
            std::lock_guard<std::mutex> running(m_queryRunLock);
            CGnssReceiver* receiver = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_receiverLock);
                receiver = m_receiver.get();
            }
            if (receiver != nullptr && next.query)
                answer = next.query(*receiver);
        }
        if (next.done)
            next.done(answer);
        std::lock_guard<std::mutex> lock(m_queryLock);
        m_queryRunning = 0;
    }
}

void CGnssController::StopQueryThread()
{
    {
        std::lock_guard<std::mutex> lock(m_queryLock);
        m_queryStop = true;
        m_queries.clear();
    }
    m_queryWake.notify_all();
    // A query running now ends with the driver's own time-out.
    m_queryThread.Join(kWaitForever);
}
