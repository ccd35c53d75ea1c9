// placeholder: the report is not written yet; a fatal failure only unwinds.
#include "report/fatal.hpp"
namespace tovarn {
void fail_fatal(std::string_view, SourcePosition) { throw FatalFailure{}; }
void fail_missing_value(std::string_view message, SourcePosition position) { fail_fatal(message, position); }
void fail_operation(std::string_view message, const Failure&, SourcePosition position) { fail_fatal(message, position); }
}  // namespace tovarn
