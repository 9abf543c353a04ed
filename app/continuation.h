#pragma once

namespace kelvora {

/// The points where the run can go on after a failure, and the end.
enum class Continuation { TitleScreen, ListingStage, ListingWriter, End };

}  // namespace kelvora
