/*
 * Predicts how sorting a list file will go, without changing the file. examineList reads the
 * records in order, passes each through a work-file line and back, and compares neighbouring lines
 * until the first blank sort text; after that it only counts. What it finds goes into a
 * ListFindings, which clean judges and findingsReport puts into words. A file beyond the size
 * limit is settled from its size alone.
 */
#include "lists/list_check.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/os_error.h"
#include "files/byte_source.h"
#include "files/field_reader.h"
#include "files/list_entry.h"
#include "files/list_size_limit.h"
#include "files/record_channel.h"
#include "files/work_line.h"
#include "lists/list_reader.h"
#include "sort/collation.h"

namespace kelvora {

namespace {

/// The bytes of one work-file line, for the field reader.
class LineSource : public ByteSource {
  public:
    explicit LineSource(std::string_view line) : line_(line) {}

  protected:
    bool refill() override {
        // The whole line is one window, so a second call reports the end. The line is only viewed
        // and must outlive the source.
        if (given_)
            return false;
        given_ = true;
        setWindow({reinterpret_cast<const unsigned char*>(line_.data()), line_.size()});
        return true;
    }

  private:
    std::string_view line_;
    bool given_ = false;
};

/// The record as the filter reads it back from the export's work file.
ListEntry asFiltered(const ListEntry& entry) {
    // Going through the line matters because the text can change on the way: zero bytes and line
    // ends in a sort text come back as spaces, which can make it blank.
    const std::string line = workLine(entry.sortText, entry.firstText, entry.secondText);
    LineSource source(line);
    ListEntry read;
    readValues(source, read.sortText, read.firstText, read.secondText);
    return read;
}

/// The line the sort compares for a filtered record, without its line end.
std::string sortedLine(const ListEntry& filtered) {
    std::string line = workLine(filtered.sortText, filtered.firstText, filtered.secondText);
    // The last two bytes are the line end.
    line.resize(line.size() - 2);
    return line;
}

std::string counted(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

bool ListFindings::clean() const {
    // A blank sort text in the last record leaves nothing unsorted behind it: blank at 3 of 3 is
    // clean, at 2 of 4 it is not. Records out of order do not count against the list, as sorting
    // is what mends that.
    return !beyondLimit && partialBytes == 0 && (!firstBlank || *firstBlank == recordsRead());
}

ListFindings examineList(int fd, const std::string& listName) {
    ListFindings findings;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        raiseOsError(FileOperation::Read, errno, listName);
    const long long size = status.st_size;
    // One byte past the largest list gives 44739243 whole records and 1 partial byte, so
    // recordsRead() is 44739244.
    if (beyondRecordLimit(size)) {
        findings.records = size / RecordChannel::recordLength;
        findings.partialBytes = static_cast<std::size_t>(size % RecordChannel::recordLength);
        findings.beyondLimit = true;
        return findings;
    }
    ListReader reader(fd, listName);
    ListEntry entry;
    std::string previous;
    for (long long number = 1; reader.next(entry); ++number) {
        // A short last record is not counted in `records`, but it keeps its number and is examined
        // like the others: after two whole records, 50 more bytes are record 3.
        if (reader.heldBytes() < sizeof entry)
            findings.partialBytes = reader.heldBytes();
        else
            ++findings.records;
        // The loop still runs to the end of the file, for the counts. `previous` stays as it was,
        // so records from the blank one on are never compared.
        if (findings.firstBlank)
            continue;
        const ListEntry filtered = asFiltered(entry);
        // A test for spaces is enough, as the round trip has already turned zero bytes and line
        // ends into them.
        if (std::all_of(filtered.sortText.begin(), filtered.sortText.end(),
                        [](char c) { return c == ' '; })) {
            findings.firstBlank = number;
            continue;
        }
        std::string line = sortedLine(filtered);
        // Record 1 has no predecessor, and `previous` is still empty then. Equal lines count as in
        // order, and only the first break is kept.
        if (!findings.firstOutOfOrder && number > 1 && compareLines(previous, line) > 0)
            findings.firstOutOfOrder = number;
        previous = std::move(line);
    }
    return findings;
}

std::string findingsReport(const ListFindings& findings, std::string_view listName) {
    const long long total = findings.recordsRead();
    std::string report = std::string(listName) + ": ";
    if (findings.beyondLimit) {
        report += counted(total, "record", "records") + ", more than the " +
                  std::to_string(RecordChannel::maxRecordNumber) +
                  " a list file can have: kelvora refuses it before it copies anything\n";
        return report;
    }
    report += counted(findings.records, "record", "records");
    if (findings.partialBytes > 0) {
        report += " and a partial one: the file ends in " +
                  counted(static_cast<long long>(findings.partialBytes), "byte", "bytes") +
                  " more, which kelvora reads as record " + std::to_string(total) +
                  ", its missing " + std::to_string(sizeof(ListEntry) - findings.partialBytes) +
                  " bytes as zero bytes";
    }
    report += '\n';
    if (findings.firstBlank) {
        const long long blank = *findings.firstBlank;
        report += "record " + std::to_string(blank) + " has a blank sort text: sorting stops there";
        // Left out when the blank record is the last, as no others stay behind.
        if (blank < total)
            report += ", and records " + std::to_string(blank) + " to " + std::to_string(total) +
                      " keep their places";
        report += '\n';
    }
    // Only the records ahead of the blank one are sorted: blank at 5 of 9 gives 4, and blank at 1
    // gives 0. Without a blank one the total counts, a partial record included.
    const long long sorted = findings.firstBlank ? *findings.firstBlank - 1 : total;
    if (sorted == 0) {
        report += "no record is sorted\n";
    } else if (sorted == 1) {
        report += "record 1 is sorted alone\n";
    } else {
        report += "records 1 to " + std::to_string(sorted);
        if (findings.firstOutOfOrder) {
            // The record named is compared with the one just ahead of it, so 3 is told as sorting
            // before 2. It is at least 2, as examineList sets it only past the first record.
            report += " are not in order: record " + std::to_string(*findings.firstOutOfOrder) +
                      " sorts before record " + std::to_string(*findings.firstOutOfOrder - 1) +
                      "\n";
        } else {
            report += " are in order\n";
        }
    }
    return report;
}

}  // namespace kelvora
