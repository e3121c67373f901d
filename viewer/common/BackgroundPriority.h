#pragma once
// Loader threads decode and upload while the display thread draws. On a
// machine with few processors they would take turns with it and every frame
// drawn during a load would stretch. A raised nice value lets the display
// thread run first when both are ready, without starving the loaders: they
// still get every processor the display leaves idle, and a share of a busy one.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

constexpr int backgroundNiceness = 10;

// Applies to the calling thread only (Linux keeps a nice value per thread).
inline void lowerCurrentThreadPriority()
{
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), backgroundNiceness);
}
