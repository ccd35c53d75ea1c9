#include "launch_settings.hpp"

#include <array>

namespace tovarn {
namespace {

constexpr std::array<std::u16string_view, 0> nothing_forwarded{};

}  // namespace

PlanOutcome plan_launch(const NativePath& executable_path, ExistenceTest exists)
{
    return detail::compose_plan(executable_path, exists, main_class, release::runtime_options,
                                nothing_forwarded);
}

}  // namespace tovarn
