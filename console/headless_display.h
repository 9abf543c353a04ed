#pragma once

#include "console/display.h"

namespace kelvora {

/// The display when standard output is not a terminal: draws nothing while the program runs and
/// at finish writes the final screen as 25 lines of text (trailing blanks removed) to `fd`.
class HeadlessDisplay : public Display {
  public:
    /// `utf8`: glyphs as UTF-8, else as ASCII stand-ins.
    HeadlessDisplay(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}

    void changed(const Screen&) override {}
    void flush(const Screen&) override {}
    void suspend(const Screen&) override {}
    void resume(const Screen&) override {}
    void finish(const Screen& screen) override;

  private:
    int fd_;
    bool utf8_;
    bool finished_ = false;
};

}  // namespace kelvora
