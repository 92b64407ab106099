// The per-thread message queue seen from other platform layers: a thread
// that is not a user-interface thread (a receiver's monitor thread, the GNSS
// controller thread) waits on the same queue that PostThreadMessage fills,
// together with conditions of its own (events), without a second queue.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>

// Makes the calling thread's queue, so that PostThreadMessage to it
// succeeds from now on. Safe to call again.
void EnsureThreadQueue();

// Waits at most `sliceMs` on the calling thread's queue. `ready` is checked
// with the queue's lock held (it must not post to this thread): 2 when it
// answered true, 1 when a message waits in the queue (and `ready` did not
// answer true), 0 when the time ran out. A message is not taken out.
int WaitThreadQueue(int sliceMs, const std::function<bool()>& ready);

// Wakes a thread blocked in WaitThreadQueue so that it checks its `ready`
// condition again. False when the thread has no queue.
bool WakeThreadQueue(DWORD threadId);

// Runs `work` on thread `threadId` (a user-interface thread): it waits in
// that thread's queue as a message and runs when a message loop there
// (the main loop, a modal dialog's, a test's pump) dispatches it; the post
// wakes the thread when it waits. On the calling thread's own id the work
// is queued the same way. False (and the work dropped) when the thread has
// no queue.
bool PostThreadWork(DWORD threadId, std::function<void()> work);
