#pragma once

// An application folder as an install lays it out, for the tests that start the real launcher:
// a copy of the launcher, the private runtime's folders with a program that plays the runtime
// (or something there that cannot be started, or nothing), and the lib folder that the class
// path names. The tests choose what differs from an ordinary install; the rest is as shipped.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/win32.hpp"

namespace tovarn::testing {

// Files and folders by their plain paths, as an install makes them: a test that fails to make
// one fails there.

inline std::wstring join(std::wstring_view base, std::wstring_view name)
{
    std::wstring out(base);
    if (!out.empty() && out.back() != L'\\') out += L'\\';
    return out += name;
}

// Makes the folder and any missing folders above it.
inline void make_folder(const std::wstring& path)
{
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << ::testing::PrintToString(path) << ": error " << GetLastError();
}

inline void copy_file(const std::wstring& from, const std::wstring& to)
{
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE))
        << ::testing::PrintToString(from) << " -> " << ::testing::PrintToString(to) << ": error " << GetLastError();
}

inline void write_file(const std::wstring& path, std::string_view bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::testing::PrintToString(path) << ": error " << GetLastError();
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(wrote && written == bytes.size()) << ::testing::PrintToString(path) << ": error " << GetLastError();
}

// The files an application folder is made of.
struct ApplicationPrograms {
    std::wstring launcher;      // copied in as the launcher
    std::wstring runtime;       // copied in as the runtime's program
    std::wstring program_name;  // the runtime's program in jre\bin that the launcher starts
};

// What stands where the launcher looks for the runtime's program.
enum class RuntimeProgram {
    Runtime,    // the runtime, under the name the launcher starts
    OtherName,  // the runtime under the other program name only, which this launcher does not start
    None,       // nothing
    TextFile,   // a file that is not a program
    EmptyFile,  // a file of no bytes
    Folder,     // a folder of that name
};

struct ApplicationLayout {
    std::wstring launcher_name = L"TovarnLauncher.exe";  // empty: no launcher (launcher() is empty too)
    bool runtime_folder = true;                          // jre
    bool program_folder = true;                          // jre\bin
    RuntimeProgram program = RuntimeProgram::Runtime;
    bool library_folder = true;                          // lib
};

class ApplicationFolder {
public:
    // Lays out the folder `dir`, which may exist already (a drive root does), and the folders
    // above it.
    ApplicationFolder(std::wstring dir, const ApplicationPrograms& programs, const ApplicationLayout& layout = {})
        : dir_(std::move(dir)),
          launcher_(layout.launcher_name.empty() ? std::wstring() : join(dir_, layout.launcher_name)),
          program_name_(programs.program_name)
    {
        make_folder(dir_);
        if (!launcher_.empty()) copy_file(programs.launcher, launcher_);
        if (layout.library_folder) make_folder(join(dir_, L"lib"));
        if (!layout.runtime_folder) return;
        make_folder(runtime_home());
        if (!layout.program_folder) return;
        make_folder(program_folder());
        switch (layout.program) {
        case RuntimeProgram::Runtime: copy_file(programs.runtime, program()); break;
        case RuntimeProgram::OtherName: copy_file(programs.runtime, beside_program(other_program_name())); break;
        case RuntimeProgram::None: break;
        case RuntimeProgram::TextFile: write_file(program(), "This is not a program.\r\n"); break;
        case RuntimeProgram::EmptyFile: write_file(program(), ""); break;
        case RuntimeProgram::Folder: make_folder(program()); break;
        }
    }
    ApplicationFolder(const ApplicationFolder&) = delete;
    ApplicationFolder& operator=(const ApplicationFolder&) = delete;

    [[nodiscard]] const std::wstring& dir() const { return dir_; }
    [[nodiscard]] const std::wstring& launcher() const { return launcher_; }
    [[nodiscard]] std::wstring runtime_home() const { return join(dir_, L"jre"); }
    [[nodiscard]] std::wstring program_folder() const { return join(runtime_home(), L"bin"); }
    [[nodiscard]] std::wstring program() const { return beside_program(program_name_); }
    // A file in the program's folder, where the stand-in runtimes keep theirs.
    [[nodiscard]] std::wstring beside_program(std::wstring_view name) const { return join(program_folder(), name); }

private:
    static constexpr std::wstring_view windowed_program = L"javaw.exe";
    static constexpr std::wstring_view console_program = L"java.exe";

    [[nodiscard]] std::wstring_view other_program_name() const
    {
        return program_name_ == windowed_program ? console_program : windowed_program;
    }

    std::wstring dir_;
    std::wstring launcher_;
    std::wstring program_name_;
};

}  // namespace tovarn::testing
