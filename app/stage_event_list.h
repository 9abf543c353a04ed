#pragma once

#include <vector>

#include "core/stage_events.h"

namespace kelvora {

/// Passes every stage event on to each of its listeners, in the order they were added.
class StageEventList : public StageEvents {
  public:
    /// `listener` hears every event from now on; it must outlive the list's use.
    void add(StageEvents& listener) { listeners_.push_back(&listener); }

    void stageBegins(Stage stage, long long total) override {
        for (StageEvents* listener : listeners_)
            listener->stageBegins(stage, total);
    }
    void entryDone() override {
        for (StageEvents* listener : listeners_)
            listener->entryDone();
    }
    void stageEnds() override {
        for (StageEvents* listener : listeners_)
            listener->stageEnds();
    }

  private:
    std::vector<StageEvents*> listeners_;
};

}  // namespace kelvora
