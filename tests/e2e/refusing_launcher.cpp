// A stand-in for the launcher whose creation of the runtime the host refuses, for the
// tests of the harness's retries: real refusals come too seldom to test them by.
//
// When its environment names the semaphore TOVARN_FAKE_REFUSALS and a count of it is left,
// it takes one and ends as a refused launcher does: the spawn failure with code 1359 on
// standard error, status 101. Otherwise it releases the semaphore TOVARN_FAKE_READY once,
// if named, as a runtime that is up would, waits (at most a minute) for the event
// TOVARN_FAKE_GATE, if named, and exits with 0.

#include "host_refusal.hpp"

#include <string>

namespace {

constexpr DWORD gate_bound_ms = 60000;

HANDLE open_named(const wchar_t* variable, bool semaphore)
{
    wchar_t name[256];
    const DWORD n = GetEnvironmentVariableW(variable, name, 256);
    if (n == 0 || n >= 256) return nullptr;
    return semaphore ? OpenSemaphoreW(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, name)
                     : OpenEventW(SYNCHRONIZE, FALSE, name);
}

}  // namespace

int main()
{
    using namespace tovarn::e2e::harness;
    if (HANDLE refusals = open_named(L"TOVARN_FAKE_REFUSALS", true)) {
        const bool refuse = WaitForSingleObject(refusals, 0) == WAIT_OBJECT_0;
        CloseHandle(refusals);
        if (refuse) {
            const std::string report =
                spawn_failure_header(GetCurrentThreadId(), host_refusal_code) + std::string(tovarn::backtrace_note);
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), report.data(), static_cast<DWORD>(report.size()), &written,
                      nullptr);
            return 101;
        }
    }
    if (HANDLE ready = open_named(L"TOVARN_FAKE_READY", true)) {
        ReleaseSemaphore(ready, 1, nullptr);
        CloseHandle(ready);
    }
    if (HANDLE gate = open_named(L"TOVARN_FAKE_GATE", false)) {
        const DWORD waited = WaitForSingleObject(gate, gate_bound_ms);
        CloseHandle(gate);
        if (waited != WAIT_OBJECT_0) return 94;
    }
    return 0;
}
