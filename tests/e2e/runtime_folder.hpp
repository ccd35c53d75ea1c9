#pragma once

// An application folder for the tests of the runtime's streams, console, exit status and
// restarts: a copy of the launcher, this build's stand-in runtime under the program name the
// build starts (javaw.exe, or the console launcher's java.exe), a lib folder; and what the
// stand-in left there: its record of the last start, one record of each start, and the
// list of its starts.

#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarn::e2e::harness {

class RuntimeFolder {
public:
    explicit RuntimeFolder(std::wstring dir, std::wstring program_name = expected::program_file_name)
        : dir_(std::move(dir)), program_name_(std::move(program_name))
    {
        make_folder(program_folder());
        make_folder(join(dir_, L"lib"));
        copy_file(launcher_source(), launcher());
        copy_file(stand_in_source(), program());
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    [[nodiscard]] const std::wstring& dir() const { return dir_; }
    [[nodiscard]] std::wstring launcher() const { return join(dir_, L"TovarnLauncher.exe"); }
    [[nodiscard]] std::wstring program_folder() const { return join(dir_, L"jre\\bin"); }
    [[nodiscard]] std::wstring program() const { return join(program_folder(), program_name_); }

    void control(std::string_view text) const { write_file(join(program_folder(), control_file_name), text); }

    [[nodiscard]] std::optional<RuntimeRecord> record() const
    {
        return read_record(join(program_folder(), record_file_name));
    }

    // The starts of the stand-in that the launcher with process id `launcher_id` made, in
    // order, each as the record it wrote. A launch that the harness started again after a
    // refusal of the host left starts of another parent before them.
    [[nodiscard]] std::vector<RuntimeRecord> starts_by(DWORD launcher_id) const
    {
        std::vector<RuntimeRecord> starts;
        const std::string runs = read_file(join(program_folder(), runs_file_name)).value_or("");
        std::size_t index = 0;
        for (std::size_t at = 0; at < runs.size(); ++index) {
            const std::size_t end = runs.find('\n', at);
            const DWORD parent = static_cast<DWORD>(std::strtoul(runs.substr(at, end - at).c_str(), nullptr, 10));
            at = end == std::string::npos ? runs.size() : end + 1;
            if (parent != launcher_id) continue;
            const std::wstring path = join(program_folder(), L"record-" + std::to_wstring(index) + L".bin");
            starts.push_back(read_record(path).value_or(RuntimeRecord{}));
        }
        return starts;
    }

private:
    std::wstring dir_;
    std::wstring program_name_;
};

}  // namespace tovarn::e2e::harness
