// Starts the real launcher many times, one after another, from an application folder whose
// jre\bin\javaw.exe is the counting stand-in, and sorts every launch into one of three
// outcomes:
//
//   ok       the launcher exited with 0 and exactly one runtime, its own child, logged a start;
//   refusal  the host refused a process creation: the launcher exited with 101 and exactly the
//            spawn failure with ERROR_INTERNAL_ERROR, and no runtime started; or this program's
//            own CreateProcessW of the launcher failed with that code;
//   fault    anything else: another exit status or report, a launcher that does not end, a
//            missing or doubled runtime start, a process left running in the job.
//
// Usage: soak.exe --folder APP --count N [--env minimal|full|padded|stripped] [--no-job]
//
//   minimal   the block the end-to-end tests give: Path only
//   full      no block: the launcher inherits this program's environment
//   padded    the minimal block with one filler variable that brings it to the full block's size
//   stripped  the full block without the variables whose names begin with WINE
//
// Every refusal and fault is printed as it happens; the last line is the totals, as
// "totals launches=N ok=N launcher_refusals=N soak_refusals=N faults=N seconds=S".
// The exit status is 1 when there was a fault, 2 on bad arguments, 0 otherwise.

#include "host_refusal.hpp"
#include "launch_harness.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tovarn::e2e::harness {
namespace {

struct Options {
    std::wstring folder;
    unsigned long count = 0;
    std::wstring env = L"minimal";
    bool job = true;
};

std::optional<Options> parse(int argc, wchar_t** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == L"--folder" && has_value) options.folder = argv[++i];
        else if (arg == L"--count" && has_value) options.count = std::wcstoul(argv[++i], nullptr, 10);
        else if (arg == L"--env" && has_value) options.env = argv[++i];
        else if (arg == L"--no-job") options.job = false;
        else return std::nullopt;
    }
    const bool known_env = options.env == L"minimal" || options.env == L"full" || options.env == L"padded" ||
                           options.env == L"stripped";
    if (options.folder.empty() || options.count == 0 || !known_env) return std::nullopt;
    return options;
}

// This program's own environment as a list of entries, Wine's additions included.
std::vector<std::wstring> own_environment()
{
    wchar_t* strings = GetEnvironmentStringsW();
    std::size_t length = 0;
    while (strings[length] != L'\0' || strings[length + 1] != L'\0') ++length;
    std::vector<std::wstring> entries = block_entries(std::wstring_view(strings, length + 2));
    FreeEnvironmentStringsW(strings);
    return entries;
}

// The block the launcher gets, or an empty one for "inherit this program's own".
std::wstring block_for(const std::wstring& env)
{
    if (env == L"full") return {};
    const std::vector<std::wstring> full = own_environment();
    if (env == L"stripped") {
        std::vector<std::wstring> kept;
        for (const std::wstring& entry : full) {
            if (entry_name(entry).substr(0, 4) != L"WINE") kept.push_back(entry);
        }
        return environment_block(kept);
    }
    std::vector<std::wstring> entries = plain_environment();
    if (env == L"padded") {
        const std::size_t target = environment_block(full).size();
        const std::wstring prefix = L"TOVARN_SOAK_PAD=";
        const std::size_t have = environment_block(entries).size() + prefix.size() + 1;
        entries.push_back(prefix + std::wstring(target > have ? target - have : 0, L'x'));
    }
    return environment_block(entries);
}

// The lines that runtimes appended to runs.log since `offset`, as (pid, parent pid).
std::vector<std::pair<DWORD, DWORD>> new_runs(const std::wstring& log, std::size_t& offset)
{
    const std::string bytes = read_file(log).value_or("");
    std::vector<std::pair<DWORD, DWORD>> lines;
    if (bytes.size() <= offset) return lines;
    std::istringstream text(bytes.substr(offset));
    offset = bytes.size();
    unsigned long self = 0, parent = 0;
    while (text >> self >> parent) lines.emplace_back(static_cast<DWORD>(self), static_cast<DWORD>(parent));
    return lines;
}

// A report with its control characters escaped, so that one launch stays on one line.
std::string one_line(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

struct Totals {
    unsigned long launches = 0, ok = 0, launcher_refusals = 0, soak_refusals = 0, faults = 0;
};

class Soak {
public:
    explicit Soak(const Options& options)
        : options_(options),
          launcher_(join(options.folder, L"TovarnLauncher.exe")),
          log_(join(options.folder, L"jre\\bin\\runs.log")),
          block_(block_for(options.env))
    {
    }

    int run()
    {
        if (options_.job && !job_.get()) {
            std::printf("cannot create the job: error %lu\n", GetLastError());
            return 1;
        }
        new_runs(log_, log_offset_);
        const auto began = std::chrono::steady_clock::now();
        for (unsigned long i = 0; i < options_.count; ++i) launch(i);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (options_.job) check_job_at_end();
        std::printf("totals launches=%lu ok=%lu launcher_refusals=%lu soak_refusals=%lu faults=%lu seconds=%.1f\n",
                    totals_.launches, totals_.ok, totals_.launcher_refusals, totals_.soak_refusals,
                    totals_.faults, seconds);
        return totals_.faults == 0 ? 0 : 1;
    }

private:
    void fault(unsigned long i, const std::string& what)
    {
        ++totals_.faults;
        std::printf("launch %lu: FAULT: %s\n", i, what.c_str());
        std::fflush(stdout);
    }

    void refusal(unsigned long i, const std::string& what)
    {
        std::printf("launch %lu: host refusal: %s\n", i, what.c_str());
        std::fflush(stdout);
    }

    void launch(unsigned long i)
    {
        ++totals_.launches;
        Pipe pipe = make_pipe();
        if (!pipe.read) {
            fault(i, "cannot create the pipe: error " + std::to_string(GetLastError()));
            return;
        }
        std::wstring command_line = L"\"" + launcher_ + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = pipe.write.get();
        PROCESS_INFORMATION info{};
        const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options_.job ? CREATE_SUSPENDED : 0);
        std::wstring block = block_;
        if (!CreateProcessW(launcher_.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                            block.empty() ? nullptr : block.data(), nullptr, &startup, &info)) {
            const DWORD error = GetLastError();
            if (error == host_refusal_code) {
                ++totals_.soak_refusals;
                // Whatever the refused process wrote before it ended, for the investigation.
                pipe.write.reset();
                const std::string left = read_available(pipe.read.get());
                refusal(i, left.empty() ? std::string("this program's CreateProcessW of the launcher failed with 1359")
                                        : ("this program's CreateProcessW of the launcher failed with 1359; the "
                                           "refused process wrote \"" + one_line(left) + "\""));
            } else {
                fault(i, "cannot start the launcher: error " + std::to_string(error));
            }
            return;
        }
        const Handle process(info.hProcess);
        const Handle thread(info.hThread);
        if (options_.job) {
            if (!AssignProcessToJobObject(job_.get(), process.get())) {
                fault(i, "cannot place the launcher in the job: error " + std::to_string(GetLastError()));
                TerminateProcess(process.get(), 1);
                return;
            }
            ResumeThread(thread.get());
        }
        // The runtime inherits the pipe's write end through the launcher: the report is read
        // once the launcher has ended, without waiting for every writer to close.
        pipe.write.reset();
        const std::optional<DWORD> status = wait_for_exit(process.get());
        const std::string report = read_available(pipe.read.get());
        const std::vector<std::pair<DWORD, DWORD>> runs = new_runs(log_, log_offset_);

        std::size_t own = 0;
        for (const auto& run : runs) own += run.second == info.dwProcessId ? 1 : 0;
        const std::string seen = "exit " + (status ? std::to_string(*status) : std::string("(none: still running)")) +
                                 ", " + std::to_string(runs.size()) + " runtime start(s) logged, " +
                                 std::to_string(own) + " of them its own, report \"" + one_line(report) + "\"";
        const bool refused = is_host_refusal(status, info.dwThreadId, report);
        if (status == 0u && report.empty() && runs.size() == 1 && own == 1) {
            ++totals_.ok;
            check_job(i, 2, 2);
        } else if (refused && runs.empty()) {
            ++totals_.launcher_refusals;
            // Wine may have made the refused runtime's process, and counted it in the job,
            // before its start failed: the refused process then never reached its own code.
            const std::optional<unsigned long> added = check_job(i, 1, 2);
            refusal(i, added == 2u   ? "the launcher's CreateProcessW of the runtime failed with 1359 (exit 101); "
                                       "the job counted the refused runtime's process"
                       : added == 1u ? "the launcher's CreateProcessW of the runtime failed with 1359 (exit 101); "
                                       "no runtime process in the job"
                                     : "the launcher's CreateProcessW of the runtime failed with 1359 (exit 101)");
        } else {
            fault(i, seen);
            if (!status) TerminateProcess(process.get(), 1);
            job_processes_.reset();  // the job's count no longer tells anything
        }
    }

    // After each launch: between `least` and `most` processes joined the job, none was ended
    // from outside, none runs. Gives how many joined, when the count is still known.
    std::optional<unsigned long> check_job(unsigned long i, unsigned long least, unsigned long most)
    {
        if (!options_.job || !job_processes_) return std::nullopt;
        const std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> accounting = job_.accounting();
        if (!accounting) {
            fault(i, "cannot read the job's accounting: error " + std::to_string(GetLastError()));
            job_processes_.reset();
            return std::nullopt;
        }
        const unsigned long before = *job_processes_;
        const unsigned long total = accounting->TotalProcesses;
        if (total < before + least || total > before + most || accounting->ActiveProcesses != 0 ||
            accounting->TotalTerminatedProcesses != 0) {
            fault(i, "job accounting: " + std::to_string(total) + " processes in all (" +
                         std::to_string(before + least) + " to " + std::to_string(before + most) + " expected), " +
                         std::to_string(accounting->ActiveProcesses) + " running, " +
                         std::to_string(accounting->TotalTerminatedProcesses) + " ended from outside");
            job_processes_.reset();
            return std::nullopt;
        }
        job_processes_ = total;
        return total - before;
    }

    void check_job_at_end()
    {
        const std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> accounting = job_.accounting();
        if (accounting && accounting->ActiveProcesses != 0) {
            fault(totals_.launches, std::to_string(accounting->ActiveProcesses) + " processes left running");
            TerminateJobObject(job_.get(), 1);
        }
    }

    Options options_;
    std::wstring launcher_;
    std::wstring log_;
    std::wstring block_;
    Job job_;
    std::size_t log_offset_ = 0;
    // The processes the job should have seen so far; none once a fault has made the count
    // unknowable, which ends the per-launch accounting check.
    std::optional<unsigned long> job_processes_ = 0ul;
    Totals totals_;
};

}  // namespace
}  // namespace tovarn::e2e::harness

int wmain(int argc, wchar_t** argv)
{
    using namespace tovarn::e2e::harness;
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::printf("usage: soak.exe --folder APP --count N [--env minimal|full|padded|stripped] [--no-job]\n");
        return 2;
    }
    return Soak(*options).run();
}
