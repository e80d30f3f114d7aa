// The message pump of every loop that waits for something to happen in a window procedure.
#pragma once
#include <windows.h>

#include <cstdint>

// Decides whether the loop still waits: true until the awaited event has happened.
typedef bool (*PumpCondition)();

// Offered each message first; true when it took the message (a dialog's keyboard handling), so
// that it is not translated and dispatched.
typedef bool (*PumpFilter)(MSG *message);

// DispatchWaitingMessages - takes and dispatches the messages already waiting (PeekMessageA, the
// filter, TranslateMessage, DispatchMessageA) and returns when the queue is empty.
void DispatchWaitingMessages(PumpFilter filter);

// PumpMessagesWhile - takes and dispatches every waiting message of the thread (PeekMessageA,
// then the filter, then TranslateMessage and DispatchMessageA), and tests the condition again
// each time the queue is empty. While the condition holds and nothing is waiting it sleeps in
// WaitMessage, so an idle wait costs no processor time. filter may be null.
void PumpMessagesWhile(PumpCondition waiting, PumpFilter filter);

// PumpMessagesFor - as PumpMessagesWhile, but also ends once the given milliseconds have passed,
// measured with the performance counter from the call: a timer message may come late (under Wine
// a 10 ms timer fires after 11 to 13 ms), the measured time does not. While nothing is waiting it
// sleeps in MsgWaitForMultipleObjects, so a new message is still dispatched at once. A sleep wakes
// up to about a millisecond after the time asked for, so it is asked to end a millisecond early and
// the rest (less than two milliseconds) is spent yielding the processor to other threads, which
// ends the wait on time: a 10 ms wait uses well under a tenth of its time on the processor. A
// message that arrives in that last stretch is left for the next pump. Never returns before the
// time has passed unless the condition ends first.
void PumpMessagesFor(PumpCondition waiting, PumpFilter filter, uint32_t milliseconds);
