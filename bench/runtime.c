/* Stand-in for the Java runtime in the benchmarks. It is linked without the C runtime, so
   that its entry point is the first code of its own that runs: the clock is read there,
   before anything else, then published to the harness's shared memory with the time at
   which the system created its process. Then it stays as
   long as the harness asked and exits. */
#include <windows.h>

#include "bench_shared.h"

void bench_runtime_start(void)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);

    DWORD sleep_ms = 0;
    WCHAR name[128];
    const DWORD length = GetEnvironmentVariableW(TOVARN_BENCH_SHARED_VARIABLE, name, 128);
    if (length > 0 && length < 128) {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
        if (mapping != NULL) {
            struct BenchShared* shared = (struct BenchShared*)MapViewOfFile(
                mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(struct BenchShared));
            if (shared != NULL) {
                shared->stamp = now.QuadPart;
                FILETIME created, exited, kernel, user;
                if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
                    shared->created = (long long)(((unsigned long long)created.dwHighDateTime << 32) |
                                                  created.dwLowDateTime);
                }
                sleep_ms = (DWORD)shared->sleep_ms;
                InterlockedIncrement(&shared->starts);
                UnmapViewOfFile(shared);
            }
            CloseHandle(mapping);
        }
    }
    if (sleep_ms > 0) Sleep(sleep_ms);
    ExitProcess(0);
}
