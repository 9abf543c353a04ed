#pragma once

#include <string_view>

namespace kelvora {

/// The stages of a run, in their order.
enum class Stage { Export, Filter, Sort, Reorder, Rebuild, Listing };

/// The stage's name as the run reports it: "export", "filter", "sort", "reorder", "rebuild",
/// "listing".
std::string_view stageName(Stage stage);

/// What a run tells whoever watches it go: each stage as it begins, with how many entries it is
/// to handle, each entry it is done with, and its end. The driver says when a stage begins and
/// ends, the stage itself when an entry is done. This class itself is nobody watching; a watcher
/// overrides what it wants to hear.
class StageEvents {
  public:
    virtual ~StageEvents() = default;
    /// `stage` begins; it is to handle `total` entries, negative when that is not known.
    virtual void stageBegins(Stage /*stage*/, long long /*total*/) {}
    /// The stage that began last has handled one more entry.
    virtual void entryDone() {}
    /// The stage that began last has ended without a failure.
    virtual void stageEnds() {}
};

}  // namespace kelvora
