// A stand-in for javaw.exe that only counts its starts, for the many-launches tests.
//
// Each start appends one line "<own process id> <parent process id>" to runs.log beside
// itself, one start at a time. Then, when its environment names them, it releases the semaphore named by
// TOVARN_COUNT_ARRIVED once and waits (at most a minute) for the event named by
// TOVARN_COUNT_GATE, so that a test can hold many runtimes running at the same time.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <winternl.h>

#include <string>

namespace {

constexpr DWORD gate_bound_ms = 60000;

std::wstring variable(const wchar_t* name)
{
    wchar_t value[256];
    const DWORD n = GetEnvironmentVariableW(name, value, 256);
    return n > 0 && n < 256 ? std::wstring(value, n) : std::wstring();
}

ULONG_PTR parent_process_id()
{
    PROCESS_BASIC_INFORMATION info{};
    ULONG got = 0;
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, &got) < 0) {
        return 0;
    }
    return info.InheritedFromUniqueProcessId;
}

}  // namespace

int main()
{
    std::wstring log(32768, L'\0');
    log.resize(GetModuleFileNameW(nullptr, log.data(), static_cast<DWORD>(log.size())));
    log.resize(log.find_last_of(L'\\') + 1);
    log += L"runs.log";

    // Starts that run at the same time append one at a time. Under Wine an append with
    // FILE_APPEND_DATA is not atomic across processes: twenty runtimes started at once lost
    // a line now and then (19 lines logged for 20 arrivals), and eight processes appending
    // 300 lines each this way kept 2,263 of 2,400; with this named mutex, one per log
    // file, all 2,400.
    std::wstring mutex_name = L"tovarn-count-log-" + log;
    for (wchar_t& unit : mutex_name) {
        if (unit == L'\\') unit = L'/';  // a backslash would name a kernel object namespace
    }
    HANDLE serial = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
    if (serial == nullptr) return 95;
    if (WaitForSingleObject(serial, gate_bound_ms) != WAIT_OBJECT_0) return 96;
    const std::string line = std::to_string(GetCurrentProcessId()) + " " + std::to_string(parent_process_id()) + "\n";
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const BOOL ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    ReleaseMutex(serial);
    CloseHandle(serial);
    if (file == INVALID_HANDLE_VALUE) return 90;
    if (!ok || written != line.size()) return 91;

    if (const std::wstring name = variable(L"TOVARN_COUNT_ARRIVED"); !name.empty()) {
        HANDLE arrived = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str());
        if (arrived == nullptr) return 92;
        ReleaseSemaphore(arrived, 1, nullptr);
        CloseHandle(arrived);
    }
    if (const std::wstring name = variable(L"TOVARN_COUNT_GATE"); !name.empty()) {
        HANDLE gate = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
        if (gate == nullptr) return 93;
        const DWORD waited = WaitForSingleObject(gate, gate_bound_ms);
        CloseHandle(gate);
        if (waited != WAIT_OBJECT_0) return 94;
    }
    return 0;
}
