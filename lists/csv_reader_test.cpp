/*
 * Runs CsvReader on small inputs and checks the rows or the refusal that come out. The table tests
 * go through readInPieces, which feeds the pieces in order to one reader and calls finish after
 * the last, while CollectedRows keeps what is handed over. The same result is expected for several
 * piece sizes, so what the reader carries from one feed to the next is tested too. The last test
 * drives a reader directly, to go on calling it after a refusal.
 */
#include "lists/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {

namespace {

/// The rows a reader hands over, each as its line and its fields; refuses the row after
/// `acceptedRows` of them.
class CollectedRows : public CsvRowSink {
  public:
    explicit CollectedRows(std::size_t acceptedRows = SIZE_MAX) : acceptedRows_(acceptedRows) {}

    std::optional<Refusal> take(const CsvRow& row) override {
        // Checked before storing, so a refused row is not in `rows`: with acceptedRows_ 1 the
        // first row is kept, and the second meets size 1 and is refused.
        if (rows.size() == acceptedRows_)
            return Refusal{"enough"};
        rows.push_back(row);
        return std::nullopt;
    }

    std::vector<CsvRow> rows;

  private:
    std::size_t acceptedRows_;
};

/// Reads `input` handed over in pieces of `piece` bytes: the rows, or the refusal.
std::variant<std::vector<CsvRow>, std::string> readInPieces(std::string_view input, char delimiter,
                                                            std::size_t piece) {
    CsvReader reader(delimiter);
    CollectedRows sink;
    // substr cuts the last piece short: 4 bytes in pieces of 3 are fed as 3 and 1. An empty input
    // goes straight to finish.
    for (std::size_t at = 0; at < input.size(); at += piece) {
        if (std::optional<Refusal> refused = reader.feed(input.substr(at, piece), sink))
            return refused->reason;
    }
    // A last row without a line end and a quoted field left open are settled only here, once the
    // reader knows that the input is over.
    if (std::optional<Refusal> refused = reader.finish(sink))
        return refused->reason;
    return sink.rows;
}

using Fields = std::vector<std::string>;

struct RowsCase {
    const char* what;
    std::string input;
    char delimiter;
    /// Each row as its line and fields.
    std::vector<std::pair<long long, Fields>> rows;
};

// The input in pieces of 1, 2, 3 and 7 bytes and whole, so that every rule is met across a
// boundary between pieces (a CR LF, a doubled quote, the byte-order mark).
TEST(CsvReader, ReadsWhatSpreadsheetsAndPythonWrite) {
    const RowsCase cases[] = {
        {"LF ends", "a,b,c\nd,e,f\n", ',', {{1, {"a", "b", "c"}}, {2, {"d", "e", "f"}}}},
        {"CR LF ends, no end on the last", "a,b\r\nc,d", ',', {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a,b\n",
         ',',
         {{1, {"a", "b"}}}},
        {"a mark alone", "\xEF\xBB\xBF", ',', {}},
        {"what looks like a mark's start", "\xEF\xBB,x\n", ',', {{1, {"\xEF\xBB", "x"}}}},
        {"empty fields", ",,\n", ',', {{1, {"", "", ""}}}},
        {"quoted delimiter and quotes",
         "\"a,b\",\"say \"\"hi\"\"\",\"\"\n",
         ',',
         {{1, {"a,b", "say \"hi\"", ""}}}},
        {"quoted line ends count as lines",
         "\"1\n2\",\"3\r\n4\"\nx,y\n",
         ',',
         {{1, {"1\n2", "3\r\n4"}}, {4, {"x", "y"}}}},
        {"a quote inside a field as it stands", "ab\"c,d\n", ',', {{1, {"ab\"c", "d"}}}},
        {"a lone carriage return as it stands", "a\rb,c\r\n", ',', {{1, {"a\rb", "c"}}}},
        {"a carriage return alone at the end", "a,b\r", ',', {{1, {"a", "b"}}}},
        {"empty lines have no field", "\n\r\na\n", ',', {{1, {}}, {2, {}}, {3, {"a"}}}},
        {"semicolons", "a;\"b;c\";d,e\n", ';', {{1, {"a", "b;c", "d,e"}}}},
        {"tabs", "a\t\"b\tc\"\t d\n", '\t', {{1, {"a", "b\tc", " d"}}}},
        {"blanks are data", " a , b \n", ',', {{1, {" a ", " b "}}}},
        {"nothing at all", "", ',', {}},
    };
    for (const RowsCase& c : cases) {
        for (const std::size_t piece : {1, 2, 3, 7, 4096}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            const auto read = readInPieces(c.input, c.delimiter, piece);
            // The refusal's text is fetched only when the assertion fails, which is when the
            // variant holds it.
            ASSERT_TRUE(std::holds_alternative<std::vector<CsvRow>>(read))
                << std::get<std::string>(read);
            const auto& rows = std::get<std::vector<CsvRow>>(read);
            ASSERT_EQ(rows.size(), c.rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].line, c.rows[i].first) << "row " << i;
                EXPECT_EQ(rows[i].fields, c.rows[i].second) << "row " << i;
            }
        }
    }
}

TEST(CsvReader, RefusesBrokenQuotingSayingWhere) {
    const std::pair<std::string, std::string> cases[] = {
        {"a,\"b\"c,d\n", "line 1, field 2 (second text): text after the closing quote"},
        {"a,b\n\"c\"\rd\n", "line 2, field 1 (first text): text after the closing quote"},
        {"a\n\"b\nc",
         "line 2, field 1 (first text): a quoted field is not closed before the end "
         "of the input"},
        {"a,b,c,\"d", "line 1, field 4: a quoted field is not closed before the end of the input"},
    };
    for (const auto& [input, refusal] : cases) {
        for (const std::size_t piece : {1, 3, 4096}) {
            SCOPED_TRACE(input + ", pieces of " + std::to_string(piece));
            const auto read = readInPieces(input, ',', piece);
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            EXPECT_EQ(std::get<std::string>(read), refusal);
        }
    }
}

// The sink's refusal ends the reading: no later row is handed over, and it stays the answer.
TEST(CsvReader, StopsAtTheSinksRefusal) {
    CsvReader reader(',');
    CollectedRows sink(1);
    // Row `a` fills the sink and `b` is refused.
    const std::optional<Refusal> refused = reader.feed("a\nb\nc\n", sink);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, "enough");
    EXPECT_EQ(sink.rows.size(), 1u);
    EXPECT_TRUE(reader.feed("d\n", sink));
    EXPECT_TRUE(reader.finish(sink));
    EXPECT_EQ(sink.rows.size(), 1u);
}

}  // namespace

}  // namespace kelvora
