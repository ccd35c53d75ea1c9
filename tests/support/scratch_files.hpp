#pragma once

// Files and folders of any length in the temporary folder, for the Win32-layer tests: each
// call goes through the verbatim form of the path (\\?\), so no length limit applies.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/win32.hpp"

namespace tovarn::testing {

inline const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The temporary folder, with its closing backslash.
inline std::u16string temp_folder()
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    return std::u16string(reinterpret_cast<const char16_t*>(temp), n);
}

// Creates every folder of a path of any length.
inline bool make_folders(const std::u16string& path)
{
    for (std::size_t at = path.find(u'\\', 3);; at = path.find(u'\\', at + 1)) {
        const std::u16string folder = u"\\\\?\\" + path.substr(0, at);
        if (!CreateDirectoryW(wide(folder), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        if (at == std::u16string::npos) return true;
    }
}

// An empty file, made anew.
inline bool make_file(const std::u16string& path)
{
    HANDLE file = CreateFileW(wide(u"\\\\?\\" + path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// A file's bytes, read with every kind of sharing; "<none>" when it cannot be opened.
inline std::string read_bytes(const std::u16string& path)
{
    HANDLE file = CreateFileW(wide(u"\\\\?\\" + path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<none>";
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

inline void write_bytes(const std::u16string& path, std::string_view bytes)
{
    HANDLE file = CreateFileW(wide(u"\\\\?\\" + path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

// Removes a folder and everything in it.
inline void remove_tree(const std::u16string& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(wide(u"\\\\?\\" + folder + u"\\*"), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = reinterpret_cast<const char16_t*>(data.cFileName);
            if (name == u"." || name == u"..") continue;
            const std::u16string path = folder + u"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
            else DeleteFileW(wide(u"\\\\?\\" + path));
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    RemoveDirectoryW(wide(u"\\\\?\\" + folder));
}

}  // namespace tovarn::testing
