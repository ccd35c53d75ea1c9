// The launcher's own allocation functions and the endings of the C++ runtime's error
// paths. Linked into the launcher only: these replace the library's definitions for the
// whole program.

#include <atomic>
#include <bits/functexcept.h>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "base/fail_fast.hpp"
#include "report/backtrace.hpp"
#include "report/report_runtime.hpp"

namespace tovarn {
namespace {

// Counts the allocation failures of the process. The first one's tail may itself need
// memory; a failure there writes its own line and gives up the tail.
std::atomic<unsigned> allocation_failures{0};

[[noreturn]] void fail_allocation(std::size_t size);

void write_allocation_backtrace(ReportWriter write, BacktraceMode mode)
{
    using Plain = void* (*)(std::size_t);
    using Aligned = void* (*)(std::size_t, std::align_val_t);
    static const void* const machinery[] = {
        reinterpret_cast<const void*>(&fail_allocation),
        reinterpret_cast<const void*>(static_cast<Plain>(&::operator new)),
        reinterpret_cast<const void*>(static_cast<Plain>(&::operator new[])),
        reinterpret_cast<const void*>(static_cast<Aligned>(&::operator new)),
        reinterpret_cast<const void*>(static_cast<Aligned>(&::operator new[])),
    };
    write_backtrace(write, mode, machinery);
}

// Written as a report, so that a fatal failure raised while these lines are written ends
// the process at once. The scope is never left: the process ends here either way.
[[noreturn, gnu::noinline]] void fail_allocation(std::size_t size)
{
    const ReportingScope reporting;
    write_allocation_failure(write_report, size);
    if (allocation_failures.fetch_add(1) != 0) {
        (void)write_report(allocation_recursion_line);
        fail_fast();
    }
    write_tail(write_report, current_backtrace_mode(), report_state(), write_allocation_backtrace,
               /*note_always=*/true);
    fail_fast();
}

// Zero bytes is a valid request and still needs an address of its own.
[[nodiscard]] std::size_t at_least_one(std::size_t size) { return size == 0 ? 1 : size; }

void* allocate(std::size_t size)
{
    void* memory = std::malloc(at_least_one(size));
    if (memory == nullptr) fail_allocation(size);
    return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment)
{
    void* memory = _aligned_malloc(at_least_one(size), static_cast<std::size_t>(alignment));
    if (memory == nullptr) fail_allocation(size);
    return memory;
}

}  // namespace
}  // namespace tovarn

void* operator new(std::size_t size) { return tovarn::allocate(size); }
void* operator new[](std::size_t size) { return tovarn::allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return tovarn::allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return tovarn::allocate_aligned(size, alignment);
}

// The nothrow forms keep their contract: a caller that asked for them handles the null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(tovarn::at_least_one(size));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(tovarn::at_least_one(size));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return _aligned_malloc(tovarn::at_least_one(size), static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return _aligned_malloc(tovarn::at_least_one(size), static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    _aligned_free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    _aligned_free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    _aligned_free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    _aligned_free(memory);
}

// The library's error paths end the process at once. Each would otherwise throw a
// standard exception that nothing in the launcher catches, and bring in the library's
// exception classes, its terminate handler and its demangler: most of the image.
namespace std {
void __throw_bad_exception() { tovarn::fail_fast(); }
void __throw_bad_alloc() { tovarn::fail_fast(); }
void __throw_bad_array_new_length() { tovarn::fail_fast(); }
void __throw_bad_cast() { tovarn::fail_fast(); }
void __throw_bad_typeid() { tovarn::fail_fast(); }
void __throw_logic_error(const char*) { tovarn::fail_fast(); }
void __throw_domain_error(const char*) { tovarn::fail_fast(); }
void __throw_invalid_argument(const char*) { tovarn::fail_fast(); }
void __throw_length_error(const char*) { tovarn::fail_fast(); }
void __throw_out_of_range(const char*) { tovarn::fail_fast(); }
void __throw_out_of_range_fmt(const char*, ...) { tovarn::fail_fast(); }
void __throw_runtime_error(const char*) { tovarn::fail_fast(); }
void __throw_range_error(const char*) { tovarn::fail_fast(); }
void __throw_overflow_error(const char*) { tovarn::fail_fast(); }
void __throw_underflow_error(const char*) { tovarn::fail_fast(); }
void __throw_bad_function_call() { tovarn::fail_fast(); }
}  // namespace std

// std::terminate's default: a failure that escapes the entry frame, or one thrown while
// another unwinds.
namespace __gnu_cxx {
void __verbose_terminate_handler() { tovarn::fail_fast(); }
}  // namespace __gnu_cxx
