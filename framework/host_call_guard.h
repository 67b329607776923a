// The edge of every host call: no exception may reach a host (one built by another compiler
// cannot even catch it), so a call that fails inside answers as failures are answered there.
#ifndef VELT_HOST_CALL_GUARD_H
#define VELT_HOST_CALL_GUARD_H

#include <type_traits>

// Runs work and answers its result; any exception (memory running out) answers failure.
template <class Work>
std::invoke_result_t<Work&> GuardHostCall(std::invoke_result_t<Work&> failure, Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

// The same for a call that answers nothing: a failure inside ends the call.
template <class Work>
void GuardHostCall(Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
    }
}

#endif // VELT_HOST_CALL_GUARD_H
