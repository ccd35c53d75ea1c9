#pragma once

#include <utility>

namespace tovarn {

// The one owner of a resource that a close function releases: a handle, a block that a
// system call allocated, a lock that is held. `Traits` says what the resource is:
//
//     using Value = ...;               // what is held, copied as a plain value
//     static Value empty();            // the value that holds nothing
//     static void close(Value value);  // releases a value that is not empty
//
// Move-only: the one that holds a value closes it, when it is destroyed or given another.
template <class Traits>
class UniqueResource {
public:
    using Value = typename Traits::Value;

    UniqueResource() = default;
    explicit UniqueResource(Value value) : value_(value) {}
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~UniqueResource() { reset(); }

    [[nodiscard]] Value get() const { return value_; }
    [[nodiscard]] bool valid() const { return value_ != Traits::empty(); }
    explicit operator bool() const { return valid(); }

    Value release() { return std::exchange(value_, Traits::empty()); }

    void reset(Value value = Traits::empty())
    {
        Value old = std::exchange(value_, value);
        if (old != Traits::empty()) Traits::close(old);
    }

private:
    Value value_ = Traits::empty();
};

}  // namespace tovarn
