#pragma once

#include <utility>

#include "base/system_calls.hpp"

namespace tovarn::testing {

// Replaces one entry of the system call table for the lifetime of the object, so a test
// can make a call fail or record its arguments, and puts the real one back afterwards.
template <class Call>
class ScopedCall {
public:
    ScopedCall(Call& entry, Call replacement) : entry_(entry), saved_(entry)
    {
        entry_ = replacement;
    }
    ~ScopedCall() { entry_ = saved_; }
    ScopedCall(const ScopedCall&) = delete;
    ScopedCall& operator=(const ScopedCall&) = delete;

    // The real call, for a replacement that only watches.
    [[nodiscard]] Call real() const { return saved_; }

private:
    Call& entry_;
    Call saved_;
};

template <class Call, class Replacement>
ScopedCall(Call&, Replacement) -> ScopedCall<Call>;

}  // namespace tovarn::testing
