#pragma once

// The application folders of the end-to-end tests, laid out by testing::ApplicationFolder with
// this test program's launcher and a runtime for it (this program's stand-in unless a test names
// another) under the program name that this build's launcher starts: javaw.exe, or the console
// launcher's java.exe. And what the stand-in keeps beside that program: the control text it
// reads, its record of the last start, one record of each start, and the list of its starts.

#include "application_folder.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarn::e2e::harness {

using testing::ApplicationLayout;
using testing::RuntimeProgram;

class AppFolder : public testing::ApplicationFolder {
public:
    explicit AppFolder(std::wstring dir, const ApplicationLayout& layout = {}, std::wstring runtime = stand_in_source())
        : ApplicationFolder(std::move(dir), {launcher_source(), std::move(runtime), expected::program_file_name},
                            layout)
    {
    }

    void control(std::string_view text) const { write_file(beside_program(control_file_name), text); }

    [[nodiscard]] std::wstring record_path() const { return beside_program(record_file_name); }
    [[nodiscard]] std::optional<RuntimeRecord> record() const { return read_record(record_path()); }

    // The starts of the stand-in that the launcher with process id `launcher_id` made, in
    // order, each as the record it wrote. A launch that the harness started again after a
    // refusal of the host left starts of another parent before them.
    [[nodiscard]] std::vector<RuntimeRecord> starts_by(DWORD launcher_id) const
    {
        std::vector<RuntimeRecord> starts;
        const std::string runs = read_file(beside_program(runs_file_name)).value_or("");
        std::size_t index = 0;
        for (std::size_t at = 0; at < runs.size(); ++index) {
            const std::size_t end = runs.find('\n', at);
            const DWORD parent = static_cast<DWORD>(std::strtoul(runs.substr(at, end - at).c_str(), nullptr, 10));
            at = end == std::string::npos ? runs.size() : end + 1;
            if (parent != launcher_id) continue;
            const std::wstring path = beside_program(L"record-" + std::to_wstring(index) + L".bin");
            starts.push_back(read_record(path).value_or(RuntimeRecord{}));
        }
        return starts;
    }
};

}  // namespace tovarn::e2e::harness
