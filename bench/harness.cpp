// Starts the compared programs one after another, interleaved, and records for each run
// what it cost: the time from CreateProcessW until the stand-in runtime's first
// instruction (read back from shared memory), the time until the started program has
// exited, its processor time, and, in the waiting mode, its memory while the runtime runs.
//
// Usage:
//   bench_harness start <app folder> <warm-up rounds> <counted rounds> <out.tsv> [<orders> <pause ms>
//                       [<compared app folder>]]
//   bench_harness wait  <app folder> <rounds> <short ms> <long ms> <out.tsv>
//
// The app folder holds TovarnLauncher.exe, minimal.exe, launch.bat and jre\bin\javaw.exe
// (the stand-in runtime). The compared app folder, for the comparison of two launchers,
// holds another TovarnLauncher.exe (E) and its own runtime: each launcher lies in a folder
// of its own under the same file name, as it would ship. One line per run goes to out.tsv;
// nothing is summarised here.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "bench_shared.h"

namespace {

struct Variant {
    char key;              // A to E as in the report
    const char* name;
    std::wstring program;  // lpApplicationName
    std::wstring command_line;
};

struct Times {
    unsigned long long user_100ns = 0;
    unsigned long long kernel_100ns = 0;
    unsigned long threads = 0;
};

struct Run {
    long long latency_ticks = -1;
    long long round_trip_ticks = -1;
    long long until_created_100ns = -1;
    Times process;        // GetProcessTimes on the child's handle, after it exited
    bool process_is_own = false;  // ... and it gave the harness's own figures instead
    Times main_thread;    // GetThreadTimes on its main thread's handle, after it exited
    Times early;          // the system's process list, once the runtime has started
    Times late;           // the same, shortly before the runtime exits
    PROCESS_MEMORY_COUNTERS_EX memory{};
    DWORD exit_code = 0;
    long starts = 0;
};

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "bench_harness: %s failed, error %lu\n", what, GetLastError());
    std::exit(2);
}

unsigned long long ticks_of(FILETIME time)
{
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// One process's processor times as the system's process list gives them, summed over its
// threads. Under Wine this is the one way to read another running process's times:
// GetProcessTimes on a handle to another process answers with the caller's own.
Times listed_times(DWORD process_id)
{
    using Query = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    static std::vector<unsigned char> buffer(1 << 20);
    Times times;
    ULONG length = 0;
    if (query == nullptr ||
        query(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length) < 0) {
        return times;
    }
    // SYSTEM_PROCESS_INFORMATION as documented, but for the fields that winternl.h keeps
    // reserved: creation, user and kernel time follow the thread count's 8-byte tail.
    struct Listed {
        ULONG next;
        ULONG threads;
        LARGE_INTEGER reserved[3];
        LARGE_INTEGER create_time;
        LARGE_INTEGER user_time;
        LARGE_INTEGER kernel_time;
        UNICODE_STRING name;
        LONG base_priority;
        HANDLE process_id;
    };
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const Listed*>(buffer.data() + at);
        if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->process_id)) == process_id) {
            times.user_100ns = static_cast<unsigned long long>(entry->user_time.QuadPart);
            times.kernel_100ns = static_cast<unsigned long long>(entry->kernel_time.QuadPart);
            times.threads = entry->threads;
            break;
        }
        if (entry->next == 0) break;
        at += entry->next;
    }
    return times;
}

std::wstring widen(const char* text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::wstring quoted_if_needed(const std::wstring& text)
{
    return text.find_first_of(L" \t") == std::wstring::npos ? text : L"\"" + text + L"\"";
}

std::vector<Variant> variants_for(const std::wstring& folder, const std::wstring& compared)
{
    const std::wstring runtime = folder + L"\\jre\\bin\\javaw.exe";
    const std::wstring runtime_arguments =
        L" -cp " + quoted_if_needed(folder + L"\\lib\\*") + L" qv.molvex.qv.zavodesktop.Launcher";

    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) die("GetSystemDirectoryW");
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";

    return {
        {'A', "runtime started directly", runtime, L"\"" + runtime + L"\"" + runtime_arguments},
        {'B', "minimal launcher", folder + L"\\minimal.exe",
         L"\"" + folder + L"\\minimal.exe\""},
        // cmd takes the rest of its line after /c; the outer quotes keep the inner ones.
        {'C', "batch file via cmd.exe /c", cmd,
         L"cmd.exe /c \"\"" + folder + L"\\launch.bat\"\""},
        {'D', "TovarnLauncher.exe", folder + L"\\TovarnLauncher.exe",
         L"\"" + folder + L"\\TovarnLauncher.exe\""},
        {'E', "compared launcher", compared + L"\\TovarnLauncher.exe",
         L"\"" + compared + L"\\TovarnLauncher.exe\""},
    };
}

class Bench {
public:
    explicit Bench(const std::wstring& folder) : folder_(folder)
    {
        wchar_t name[64];
        std::swprintf(name, 64, L"Local\\TovarnBench-%lu", GetCurrentProcessId());
        mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
        if (mapping_ == nullptr) die("CreateFileMappingW");
        shared_ = static_cast<BenchShared*>(
            MapViewOfFile(mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(BenchShared)));
        if (shared_ == nullptr) die("MapViewOfFile");
        // Every program between the harness and the runtime passes its environment on.
        if (!SetEnvironmentVariableW(TOVARN_BENCH_SHARED_VARIABLE, name)) die("SetEnvironmentVariableW");

        // What a double-click gives: no standard input or output. Standard error goes to a
        // file, so that a fatal report of the launcher can be shown.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const std::wstring log = folder + L"\\..\\stderr.log";
        error_log_ = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, CREATE_ALWAYS, 0, nullptr);
        if (error_log_ == INVALID_HANDLE_VALUE) die("CreateFileW(stderr.log)");

        QueryPerformanceFrequency(&frequency_);
    }

    long long frequency() const { return frequency_.QuadPart; }

    // One start of a variant. With watch, the memory counters and the processor times are
    // read once the runtime has started and the started program has had time to settle
    // into its wait, and the times once more shortly before the runtime exits.
    Run run(const Variant& variant, long sleep_ms, bool watch)
    {
        shared_->stamp = 0;
        shared_->created = 0;
        shared_->starts = 0;
        shared_->sleep_ms = sleep_ms;
        MemoryBarrier();

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = error_log_;
        std::wstring command_line = variant.command_line;
        PROCESS_INFORMATION child{};

        LARGE_INTEGER started;
        FILETIME started_time;
        GetSystemTimePreciseAsFileTime(&started_time);
        QueryPerformanceCounter(&started);
        if (!CreateProcessW(variant.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                            0, nullptr, nullptr, &startup, &child)) {
            die("CreateProcessW");
        }

        Run result;
        if (watch) {
            constexpr DWORD settle_ms = 300;
            constexpr DWORD before_end_ms = 200;
            while (shared_->stamp == 0) {
                if (WaitForSingleObject(child.hProcess, 5) == WAIT_OBJECT_0) break;
            }
            LARGE_INTEGER runtime_started;
            QueryPerformanceCounter(&runtime_started);
            Sleep(settle_ms);
            result.memory.cb = sizeof result.memory;
            if (!GetProcessMemoryInfo(child.hProcess,
                                      reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&result.memory),
                                      sizeof result.memory)) {
                die("GetProcessMemoryInfo");
            }
            result.early = listed_times(child.dwProcessId);
            // Then sleep on until shortly before the runtime's end, timed from its start.
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            const long long elapsed_ms = (now.QuadPart - runtime_started.QuadPart) * 1000 / frequency_.QuadPart;
            const long long left_ms = static_cast<long long>(sleep_ms) - before_end_ms - elapsed_ms;
            if (left_ms > 0) Sleep(static_cast<DWORD>(left_ms));
            result.late = listed_times(child.dwProcessId);
        }
        if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0) die("WaitForSingleObject");
        LARGE_INTEGER ended;
        QueryPerformanceCounter(&ended);

        MemoryBarrier();
        const long long stamp = shared_->stamp;
        result.starts = shared_->starts;
        result.latency_ticks = stamp == 0 ? -1 : stamp - started.QuadPart;
        result.round_trip_ticks = ended.QuadPart - started.QuadPart;
        // Split of the latency: until the system created the runtime's process, in system
        // time (100 ns units), and the rest.
        if (shared_->created != 0) {
            result.until_created_100ns = shared_->created - static_cast<long long>(ticks_of(started_time));
        }

        FILETIME creation, exit, kernel, user;
        // The harness's own times before and after: a child's figures that fall between
        // them, in both user and kernel time, are the harness's own.
        FILETIME own_kernel[2], own_user[2];
        GetProcessTimes(GetCurrentProcess(), &creation, &exit, &own_kernel[0], &own_user[0]);
        if (GetProcessTimes(child.hProcess, &creation, &exit, &kernel, &user)) {
            result.process.user_100ns = ticks_of(user);
            result.process.kernel_100ns = ticks_of(kernel);
            GetProcessTimes(GetCurrentProcess(), &creation, &exit, &own_kernel[1], &own_user[1]);
            auto between = [](unsigned long long value, FILETIME low, FILETIME high) {
                return ticks_of(low) <= value && value <= ticks_of(high);
            };
            result.process_is_own = between(result.process.user_100ns, own_user[0], own_user[1]) &&
                                    between(result.process.kernel_100ns, own_kernel[0], own_kernel[1]);
        }
        if (GetThreadTimes(child.hThread, &creation, &exit, &kernel, &user)) {
            result.main_thread.user_100ns = ticks_of(user);
            result.main_thread.kernel_100ns = ticks_of(kernel);
        }
        GetExitCodeProcess(child.hProcess, &result.exit_code);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        return result;
    }

private:
    std::wstring folder_;
    HANDLE mapping_ = nullptr;
    BenchShared* shared_ = nullptr;
    HANDLE error_log_ = INVALID_HANDLE_VALUE;
    LARGE_INTEGER frequency_{};
};

void write_header(FILE* out)
{
    std::fprintf(out,
                 "mode\tround\tvariant\tsleep_ms\tlatency_us\tround_trip_us\tuntil_created_us\t"
                 "process_cpu_us\tprocess_cpu_is_harness\tthread_cpu_us\t"
                 "early_cpu_us\tlate_cpu_us\tthreads\t"
                 "peak_working_set\tworking_set\tprivate_bytes\tpagefile_bytes\texit_code\tstarts\n");
}

void write_run(FILE* out, const char* mode, int round, const Variant& variant, long sleep_ms,
               const Run& run, long long frequency)
{
    auto us = [frequency](long long ticks) {
        return ticks < 0 ? -1.0 : static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency);
    };
    auto cpu_us = [](const Times& times) {
        return static_cast<double>(times.user_100ns + times.kernel_100ns) / 10.0;
    };
    std::fprintf(out, "%s\t%d\t%c\t%ld\t%.1f\t%.1f\t%.1f\t%.1f\t%d\t%.1f\t%.1f\t%.1f\t%lu\t%zu\t%zu\t%zu\t%zu\t%lu\t%ld\n",
                 mode, round, variant.key, sleep_ms, us(run.latency_ticks), us(run.round_trip_ticks),
                 run.until_created_100ns < 0 ? -1.0 : static_cast<double>(run.until_created_100ns) / 10.0,
                 cpu_us(run.process), run.process_is_own ? 1 : 0, cpu_us(run.main_thread),
                 cpu_us(run.early), cpu_us(run.late), run.late.threads,
                 run.memory.PeakWorkingSetSize, run.memory.WorkingSetSize, run.memory.PrivateUsage,
                 run.memory.PagefileUsage, run.exit_code, run.starts);
    std::fflush(out);
}

bool check(const Variant& variant, const Run& run)
{
    if (run.exit_code == 0 && run.starts == 1 && run.latency_ticks >= 0) return true;
    std::fprintf(stderr, "bench_harness: %s: exit code %lu, runtime started %ld times\n",
                 variant.name, run.exit_code, run.starts);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_harness start|wait <app folder> ...\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::wstring folder = widen(argv[2]);
    Bench bench(folder);
    const std::wstring compared = mode == "start" && argc == 9 ? widen(argv[8]) : folder;
    const std::vector<Variant> variants = variants_for(folder, compared);
    bool ok = true;

    if (mode == "start" && (argc == 6 || argc == 8 || argc == 9)) {
        const int warm_up = std::atoi(argv[3]);
        const int rounds = std::atoi(argv[4]);
        FILE* out = std::fopen(argv[5], "w");
        if (out == nullptr) die("fopen");
        // The order of one round (letters A to E, each at most once), or several rounds'
        // orders separated by commas and taken in turn; and a pause before each start.
        const std::string orders = argc >= 8 ? argv[6] : "ABCD";
        const DWORD pause_ms = argc >= 8 ? static_cast<DWORD>(std::atol(argv[7])) : 0;
        std::vector<std::string> order_list;
        for (std::size_t at = 0; at <= orders.size();) {
            const std::size_t comma = std::min(orders.find(',', at), orders.size());
            order_list.push_back(orders.substr(at, comma - at));
            at = comma + 1;
        }
        write_header(out);
        // Interleaved rounds: whatever drifts over the run drifts for all four alike.
        for (int round = -warm_up; round < rounds; ++round) {
            const std::string& order = order_list[static_cast<std::size_t>(round + warm_up) % order_list.size()];
            for (char key : order) {
                if (key < 'A' || key >= 'A' + static_cast<char>(variants.size())) {
                    std::fprintf(stderr, "bench_harness: no program %c\n", key);
                    return 2;
                }
                const Variant& variant = variants[static_cast<std::size_t>(key - 'A')];
                if (pause_ms > 0) Sleep(pause_ms);
                const Run run = bench.run(variant, 0, false);
                ok &= check(variant, run);
                if (round >= 0) write_run(out, "start", round, variant, 0, run, bench.frequency());
            }
        }
        std::fclose(out);
    } else if (mode == "wait" && argc == 7) {
        const int rounds = std::atoi(argv[3]);
        const long short_ms = std::atol(argv[4]);
        const long long_ms = std::atol(argv[5]);
        FILE* out = std::fopen(argv[6], "w");
        if (out == nullptr) die("fopen");
        write_header(out);
        const Variant* waiting[] = {&variants[1], &variants[3]};
        for (int round = 0; round < rounds; ++round) {
            for (long sleep_ms : {short_ms, long_ms}) {
                for (const Variant* variant : waiting) {
                    const Run run = bench.run(*variant, sleep_ms, true);
                    ok &= check(*variant, run);
                    write_run(out, "wait", round, *variant, sleep_ms, run, bench.frequency());
                }
            }
        }
        std::fclose(out);
    } else {
        std::fprintf(stderr, "bench_harness: bad arguments\n");
        return 2;
    }
    return ok ? 0 : 1;
}
