#include "report/backtrace.hpp"

#include <cstdint>
#include <string>

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/unicode.hpp"
#include "base/unique_resource.hpp"
#include "base/wide_buffer.hpp"

#include <dbghelp.h>

namespace tovarn {
namespace {

constexpr std::size_t max_frames = 62;
constexpr ULONG max_symbol_name = 256;

// A module that the backtrace loaded itself; FreeLibrary gives it back.
struct LoadedModuleTraits {
    using Value = HMODULE;
    static HMODULE empty() { return nullptr; }
    static void close(HMODULE module) { FreeLibrary(module); }
};

// The process's symbol handler once SymInitializeW has set it up: the module's own
// SymCleanup, which ends it. Null: not set up.
struct SymbolHandlerTraits {
    using Value = decltype(&::SymCleanup);
    static Value empty() { return nullptr; }
    static void close(Value cleanup) { cleanup(GetCurrentProcess()); }
};

// The symbol services, from the system folder only. dbghelp is not imported: a program
// that loads it by name from the search path would take one planted beside it. The
// handler is declared after the module, so that it ends before the module is given back.
struct SymbolServices {
    UniqueResource<LoadedModuleTraits> module;
    decltype(&::SymFromAddrW) from_address = nullptr;
    decltype(&::SymGetLineFromAddrW64) line_from_address = nullptr;
    UniqueResource<SymbolHandlerTraits> handler;
    HANDLE process = GetCurrentProcess();

    SymbolServices()
    {
        module.reset(
            system_calls.LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!module) return;
        auto set_options = TOVARN_FIND_FUNCTION(module.get(), SymSetOptions);
        auto initialize = TOVARN_FIND_FUNCTION(module.get(), SymInitializeW);
        from_address = TOVARN_FIND_FUNCTION(module.get(), SymFromAddrW);
        line_from_address = TOVARN_FIND_FUNCTION(module.get(), SymGetLineFromAddrW64);
        auto cleanup = TOVARN_FIND_FUNCTION(module.get(), SymCleanup);
        if (set_options == nullptr || initialize == nullptr || from_address == nullptr ||
            cleanup == nullptr) {
            return;
        }
        set_options(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES |
                    SYMOPT_FAIL_CRITICAL_ERRORS);
        if (initialize(process, nullptr, TRUE) != FALSE) handler.reset(cleanup);
    }

    [[nodiscard]] bool ready() const { return handler.valid(); }
};

// UTF-16 from the symbol services into UTF-8 in a fixed buffer, cut where it is full;
// an unpaired surrogate becomes U+FFFD.
struct Utf8Text {
    char bytes[3 * max_symbol_name + 4];
    std::size_t size = 0;

    explicit Utf8Text(const wchar_t* units)
        : size(utf16_to_utf8_lossy(reinterpret_cast<const char16_t*>(units), bytes))
    {
    }
    [[nodiscard]] std::string_view view() const { return {bytes, size}; }
};

// The start of the function that holds `address`, from the image's unwind table.
[[nodiscard]] std::uintptr_t function_start(std::uintptr_t address)
{
    DWORD64 image_base = 0;
    PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(address, &image_base, nullptr);
    if (entry == nullptr) return 0;
    return static_cast<std::uintptr_t>(image_base + entry->BeginAddress);
}

void write_frame(ReportWriter write, SymbolServices& symbols, std::size_t index,
                 std::uintptr_t address)
{
    NumberText number = decimal_text(index);
    const std::string_view digits = number.view();
    const NumberText where = address_text(address);

    // The return address is one past the call: the call itself is the byte before.
    const DWORD64 call_site = address - 1;
    alignas(SYMBOL_INFOW) unsigned char storage[sizeof(SYMBOL_INFOW) + max_symbol_name * sizeof(wchar_t)]{};
    auto* symbol = reinterpret_cast<SYMBOL_INFOW*>(storage);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
    symbol->MaxNameLen = max_symbol_name - 1;
    DWORD64 displacement = 0;
    const bool named = symbols.ready() && symbols.from_address(symbols.process, call_site, &displacement, symbol);
    if (named) {
        const Utf8Text name(symbol->Name);
        write_pieces(write, {"  frame ", digits, ": ", name.view(), " (", where.view(), ")\n"});
    } else {
        // A stripped image, such as the launcher itself: its file name and the offset,
        // which its link map turns into a function. The module's path may be longer than
        // MAX_PATH (an install folder of any length), so its buffer grows until it fits.
        std::u16string module_path = u"<unknown>";
        std::uintptr_t offset = 0;
        HMODULE module = nullptr;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(call_site), &module)) {
            Result<std::u16string> path =
                fill_wide_buffer([module](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
                    return system_calls.GetModuleFileNameW(
                        module, reinterpret_cast<wchar_t*>(buffer), size);
                });
            if (path && !path->empty()) {
                module_path = std::move(*path);
                offset = address - reinterpret_cast<std::uintptr_t>(module);
            }
        }
        const std::size_t separator = module_path.find_last_of(u"\\/");
        const auto* file_name = reinterpret_cast<const wchar_t*>(module_path.c_str()) +
                                (separator == std::u16string::npos ? 0 : separator + 1);
        const Utf8Text name(file_name);
        const NumberText offset_digits = address_text(offset);
        std::string_view offset_text = offset_digits.view().substr(2);
        while (offset_text.size() > 1 && offset_text.front() == '0') offset_text.remove_prefix(1);
        write_pieces(write, {"  frame ", digits, ": ", name.view(), offset == 0 ? "" : "+0x",
                             offset == 0 ? "" : offset_text, " (", where.view(), ")\n"});
    }

    if (!symbols.ready() || symbols.line_from_address == nullptr) return;
    IMAGEHLP_LINEW64 line{};
    line.SizeOfStruct = sizeof(line);
    DWORD column = 0;
    if (!symbols.line_from_address(symbols.process, call_site, &column, &line) ||
        line.FileName == nullptr) {
        return;
    }
    const Utf8Text file(line.FileName);
    const NumberText line_number = decimal_text(line.LineNumber);
    write_pieces(write, {"      source: ", file.view(), ", line ", line_number.view(), "\n"});
}

}  // namespace

void write_backtrace(ReportWriter write, BacktraceMode mode,
                     std::span<const void* const> machinery)
{
    void* frames[max_frames];
    std::size_t count = RtlCaptureStackBackTrace(0, max_frames, frames, nullptr);
    // Wine's walker can go on past the thread's first frame; nothing lies beyond a null.
    for (std::size_t i = 0; i < count; ++i) {
        if (frames[i] == nullptr) count = i;
    }

    std::size_t first = 0;
    std::size_t end = count;
    if (mode == BacktraceMode::Short) {
        const auto marker = reinterpret_cast<std::uintptr_t>(&run_in_backtrace_frame);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uintptr_t start = function_start(reinterpret_cast<std::uintptr_t>(frames[i]) - 1);
            if (start == marker) {
                end = i;
                break;
            }
            for (const void* function : machinery) {
                if (start == reinterpret_cast<std::uintptr_t>(function)) first = i + 1;
            }
        }
    }

    (void)write("stack backtrace:\n");
    SymbolServices symbols;
    for (std::size_t i = first; i < end; ++i) {
        write_frame(write, symbols, i - first, reinterpret_cast<std::uintptr_t>(frames[i]));
    }
    if (mode == BacktraceMode::Short) (void)write(short_backtrace_note);
}

// Not inlined and not a tail call, so that its frame is on the stack while the sequence runs.
[[gnu::noinline]] void run_in_backtrace_frame(FunctionRef<void()> sequence)
{
    sequence();
    asm volatile("");
}

}  // namespace tovarn
