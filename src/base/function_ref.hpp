#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tovarn {

// A non-owning reference to a callable, for parameters such as an existence test or a
// buffer-filling call. The callable must outlive the call that receives the reference.
template <class Signature>
class FunctionRef;

template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
public:
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
                 !std::is_function_v<std::remove_reference_t<Callable>> &&
                 !std::is_pointer_v<std::remove_cvref_t<Callable>> &&
                 std::is_invocable_r_v<Result, Callable&, Args...>)
    FunctionRef(Callable&& callable) noexcept  // NOLINT: implicit by design
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          invoke_([](void* object, Args... args) -> Result {
              return (*static_cast<std::remove_reference_t<Callable>*>(object))(
                  std::forward<Args>(args)...);
          })
    {
    }

    // A plain function, such as path_exists passed as an existence test.
    FunctionRef(Result (*function)(Args...)) noexcept  // NOLINT: implicit by design
        : object_(reinterpret_cast<void*>(function)),
          invoke_([](void* object, Args... args) -> Result {
              return reinterpret_cast<Result (*)(Args...)>(object)(std::forward<Args>(args)...);
          })
    {
    }

    Result operator()(Args... args) const { return invoke_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    Result (*invoke_)(void*, Args...);
};

}  // namespace tovarn
