/* What the harness and the stand-in runtime share: a small block of named shared memory.
   The harness names it in an environment variable that every program in between passes
   on, since none of them may be told anything else. */
#ifndef TOVARN_BENCH_SHARED_H
#define TOVARN_BENCH_SHARED_H

#define TOVARN_BENCH_SHARED_VARIABLE L"TOVARN_BENCH_SHARED"

struct BenchShared {
    volatile long long stamp;      /* QueryPerformanceCounter at the runtime's entry */
    volatile long sleep_ms;        /* how long the runtime stays before it exits */
    volatile long starts;          /* one per start of the runtime */
    volatile long long created;    /* the runtime's process creation time, as a FILETIME */
};

#endif
