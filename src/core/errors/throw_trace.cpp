// Wraps __cxa_throw: records the thrower's stack in a thread-local, then hands over to the
// runtime's own function. cxxabi.h is deliberately not included here: its declaration of
// __cxa_throw would clash with this definition.
#include "core/errors/throw_trace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <typeinfo>

namespace pv {
namespace {
thread_local ThrowTrace t_trace;
}
const ThrowTrace& LastThrowTrace() { return t_trace; }
}  // namespace pv

extern "C" {
using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

[[noreturn]] void __cxa_throw(void* exception, std::type_info* type, void (*destructor)(void*)) {
    pv::t_trace.count = backtrace(pv::t_trace.frames, 48);
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    real(exception, type, destructor);
    __builtin_unreachable();
}
}
