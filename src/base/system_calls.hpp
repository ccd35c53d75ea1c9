#pragma once

#include "base/win32.hpp"

namespace tovarn {

// Every Win32 and native call whose outcome the launcher acts on goes through this
// table, so that a test can make any one of them fail, or record what it was given,
// without touching the code that calls it. The launcher itself never changes it.
struct SystemCalls {
    // Paths and the existence test.
    decltype(&::GetModuleFileNameW) GetModuleFileNameW = ::GetModuleFileNameW;
    decltype(&::GetFullPathNameW) GetFullPathNameW = ::GetFullPathNameW;
    decltype(&::CreateFileW) CreateFileW = ::CreateFileW;
    decltype(&::GetFileInformationByHandle) GetFileInformationByHandle =
        ::GetFileInformationByHandle;
    decltype(&::GetFileInformationByHandleEx) GetFileInformationByHandleEx =
        ::GetFileInformationByHandleEx;
    decltype(&::FindFirstFileExW) FindFirstFileExW = ::FindFirstFileExW;
    decltype(&::FindClose) FindClose = ::FindClose;
    decltype(&::CloseHandle) CloseHandle = ::CloseHandle;

    // The environment.
    decltype(&::GetEnvironmentStringsW) GetEnvironmentStringsW = ::GetEnvironmentStringsW;
    decltype(&::FreeEnvironmentStringsW) FreeEnvironmentStringsW = ::FreeEnvironmentStringsW;
    decltype(&::CompareStringOrdinal) CompareStringOrdinal = ::CompareStringOrdinal;
    decltype(&::GetEnvironmentVariableW) GetEnvironmentVariableW = ::GetEnvironmentVariableW;

    // The child process.
    decltype(&::GetStdHandle) GetStdHandle = ::GetStdHandle;
    decltype(&::DuplicateHandle) DuplicateHandle = ::DuplicateHandle;
    decltype(&::CreateProcessW) CreateProcessW = ::CreateProcessW;
    decltype(&::WaitForSingleObject) WaitForSingleObject = ::WaitForSingleObject;
    decltype(&::GetExitCodeProcess) GetExitCodeProcess = ::GetExitCodeProcess;

    // Standard error and system messages.
    decltype(&::GetConsoleMode) GetConsoleMode = ::GetConsoleMode;
    decltype(&::GetConsoleOutputCP) GetConsoleOutputCP = ::GetConsoleOutputCP;
    decltype(&::MultiByteToWideChar) MultiByteToWideChar = ::MultiByteToWideChar;
    decltype(&::WriteConsoleW) WriteConsoleW = ::WriteConsoleW;
    decltype(&::FormatMessageW) FormatMessageW = ::FormatMessageW;
    decltype(&::GetModuleHandleW) GetModuleHandleW = ::GetModuleHandleW;
    decltype(&::NtWriteFile) NtWriteFile = ::NtWriteFile;
    decltype(&::RtlNtStatusToDosError) RtlNtStatusToDosError = ::RtlNtStatusToDosError;

    // The entry frame and the backtrace: functions looked up at run time.
    decltype(&::GetModuleHandleA) GetModuleHandleA = ::GetModuleHandleA;
    decltype(&::LoadLibraryExW) LoadLibraryExW = ::LoadLibraryExW;
    decltype(&::GetProcAddress) GetProcAddress = ::GetProcAddress;
};

extern SystemCalls system_calls;

}  // namespace tovarn
