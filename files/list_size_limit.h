#pragma once

#include <optional>

#include "names/resolved_name.h"

namespace kelvora {

/// Whether a file of `size` bytes holds bytes past the last record a list can have
/// (RecordChannel::maxRecordNumber): the program refuses such a list.
bool beyondRecordLimit(long long size);

/// Before the list is backed up: raises ErrorCode::BadRecordNumber (63), with the number of
/// records in its reason, when the file `listFile` names holds bytes past the last record a list
/// can have (RecordChannel::maxRecordNumber), so that nothing of it is copied or exported. A name
/// the file-name check refuses, or a file that is not there, is left for the open to report.
void refuseListBeyondRecordLimit(const ResolvedName& listFile);

/// The size in bytes of the file `listFile` names; nothing when the name check refuses it or it
/// cannot be seen.
std::optional<long long> listFileSize(const ResolvedName& listFile);

}  // namespace kelvora
