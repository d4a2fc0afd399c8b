// The call stack of the most recent throw on this thread, recorded when any exception is thrown
// (the C++ runtime's throw entry point is wrapped), so reports show where an error arose rather
// than where it was caught.
#pragma once

namespace pv {

struct ThrowTrace {
    void* frames[48];
    int count = 0;
};

const ThrowTrace& LastThrowTrace();

}  // namespace pv
