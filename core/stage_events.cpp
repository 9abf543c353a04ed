/*
 * Maps each stage to the fixed word a run reports for it; a value outside the enumerators falls
 * through the switch and gives "stage".
 */
#include "core/stage_events.h"

namespace kelvora {

std::string_view stageName(Stage stage) {
    switch (stage) {
        case Stage::Export:
            return "export";
        case Stage::Filter:
            return "filter";
        case Stage::Sort:
            return "sort";
        case Stage::Reorder:
            return "reorder";
        case Stage::Rebuild:
            return "rebuild";
        case Stage::Listing:
            return "listing";
    }
    return "stage";
}

}  // namespace kelvora
