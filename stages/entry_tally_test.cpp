/*
 * Checks that a tally ignores the order of its entries but notices a change in their number, their
 * bytes or the pairing of their fields. The helpers build entries from two letters and tally short
 * lists of them, which the cases compare.
 */
#include "stages/entry_tally.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelvora {

namespace {

ListEntry entry(char first, char sort) {
    ListEntry made;
    // Whole fields are filled because the hash covers every byte of the entry.
    made.firstText.fill(first);
    made.secondText.fill(' ');
    made.sortText.fill(sort);
    return made;
}

EntryTally tallyOf(const std::vector<ListEntry>& entries) {
    EntryTally tally;
    for (const ListEntry& e : entries)
        tally.add(e);
    return tally;
}

TEST(EntryTally, SameEntriesInAnyOrderAgree) {
    const std::vector<ListEntry> entries{entry('a', 'z'), entry('b', 'y'), entry('c', 'x')};
    EXPECT_EQ(tallyOf(entries), tallyOf({entries[2], entries[0], entries[1]}));
    EXPECT_EQ(tallyOf(entries).count(), 3);
}

TEST(EntryTally, EntriesLostRepeatedOrChangedDisagreeWhateverTheCount) {
    const ListEntry a = entry('a', 'z');
    const ListEntry b = entry('b', 'y');
    const ListEntry c = entry('c', 'x');
    ListEntry oneByteOff = c;
    oneByteOff.secondText[29] = '!';
    const EntryTally given = tallyOf({a, b, c});
    // Here and in the next two cases both sides hold three entries, so the counts agree and only
    // the digest can tell them apart.
    EXPECT_NE(given, tallyOf({a, a, a}));
    EXPECT_NE(given, tallyOf({a, b, b}));
    EXPECT_NE(given, tallyOf({a, b, oneByteOff}));
    EXPECT_NE(given, tallyOf({a, b}));
    // The same entry twice cancels in the xor but not in the sum.
    EXPECT_NE(tallyOf({a, b, b, c}), tallyOf({a, c, c, a}));
}

// A digest blind to a position, to where a byte sits within an entry, or to which entry a field
// belongs would let such a change through.
TEST(EntryTally, EveryByteAndEveryFieldsPlaceCounts) {
    const ListEntry a = entry('a', 'z');
    const ListEntry b = entry('b', 'y');
    const EntryTally given = tallyOf({a, b});
    for (std::size_t at = 0; at < sizeof(ListEntry); ++at) {
        ListEntry changed = b;
        // Flips the lowest bit of a single byte, which turns 'b' into 'c' or a space into '!'.
        reinterpret_cast<char*>(&changed)[at] ^= 1;
        EXPECT_NE(given, tallyOf({a, changed})) << "byte " << at;
    }
    ListEntry firstTwo = a;
    // Two different letters are needed: entry() fills the field with one letter, and swapping
    // equal bytes would change nothing.
    firstTwo.firstText[0] = 'q';
    firstTwo.firstText[1] = 'r';
    ListEntry swappedWithin = firstTwo;
    std::swap(swappedWithin.firstText[0], swappedWithin.firstText[1]);
    EXPECT_NE(tallyOf({firstTwo, b}), tallyOf({swappedWithin, b})) << "two bytes swapped";
    ListEntry aWithSortOfB = a;
    ListEntry bWithSortOfA = b;
    // Both lists hold the same field values; only which sort text goes with which entry differs.
    aWithSortOfB.sortText = b.sortText;
    bWithSortOfA.sortText = a.sortText;
    EXPECT_NE(given, tallyOf({aWithSortOfB, bWithSortOfA})) << "the two sort texts exchanged";
}

}  // namespace

}  // namespace kelvora
