#pragma once

#include "console/display.h"

namespace kelvora {

/// The display of a run that reads no key and whose standard output is not a terminal: nothing
/// is shown, not even the final screen.
class SilentDisplay : public Display {
  public:
    void changed(const Screen&) override {}
    void flush(const Screen&) override {}
    void finish(const Screen&) override {}
};

}  // namespace kelvora
