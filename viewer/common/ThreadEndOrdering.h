#pragma once
// QThread::wait() orders everything a thread did before the waiter goes on,
// but Qt is not built for ThreadSanitizer, which therefore cannot see that
// ordering and would take every later use of the thread's data for a race.
// These two calls tell it; without the sanitizer they are empty.
#if defined(__SANITIZE_THREAD__)
#define TORVEX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TORVEX_THREAD_SANITIZER 1
#endif
#endif

#ifdef TORVEX_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

// The last thing a thread does.
inline void announceThreadEnd([[maybe_unused]] void *thread)
{
#ifdef TORVEX_THREAD_SANITIZER
    __tsan_release(thread);
#endif
}

// Right after waiting for that thread to end.
inline void observeThreadEnd([[maybe_unused]] void *thread)
{
#ifdef TORVEX_THREAD_SANITIZER
    __tsan_acquire(thread);
#endif
}
