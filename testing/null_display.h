#pragma once

#include "console/display.h"

namespace kelvora {

/// A display that shows nothing; counts the calls so tests can check when the screen would
/// have been drawn.
class NullDisplay : public Display {
  public:
    void changed(const Screen&) override { ++changes; }
    void flush(const Screen&) override { ++flushes; }
    void suspend(const Screen&) override { ++suspends; }
    void resume(const Screen&) override { ++resumes; }
    void finish(const Screen&) override { ++finishes; }

    int changes = 0;
    int flushes = 0;
    int suspends = 0;
    int resumes = 0;
    int finishes = 0;
};

}  // namespace kelvora
