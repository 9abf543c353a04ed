#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/refusal.h"

namespace kelvora {

/// One record of CSV as read: its fields, with the quotes of a quoted field taken off and its
/// doubled quotes made single, every other byte as it stands; and the line of the input it
/// starts on, counted from 1. An empty line has no field at all.
struct CsvRow {
    std::vector<std::string> fields;
    long long line = 0;
};

/// Takes each row a CsvReader completes; a refusal ends the reading.
class CsvRowSink {
  public:
    virtual ~CsvRowSink() = default;
    virtual std::optional<Refusal> take(const CsvRow& row) = 0;
};

/// CSV as RFC 4180 describes it and spreadsheets and Python's csv module write it, read a piece
/// at a time: fields separated by `delimiter`, records ended by CR LF or LF (the last one may
/// have no line end), and a field in double quotes may hold the delimiter, line ends and doubled
/// quotes. A UTF-8 byte-order mark at the very start is skipped; a carriage return not followed
/// by a line feed, and a quote inside a field that does not start with one, are taken as they
/// stand. Refused, saying where: text after a closing quote, and a quoted field still open at
/// the end of the input.
class CsvReader {
  public:
    explicit CsvReader(char delimiter) : delimiter_(delimiter) {}

    /// Reads the next bytes of the input and hands each row they complete to `sink`. After a
    /// refusal, the input's or the sink's, nothing more is read.
    std::optional<Refusal> feed(std::string_view bytes, CsvRowSink& sink);
    /// The input has ended: hands over its last row when it had no line end.
    std::optional<Refusal> finish(CsvRowSink& sink);

  private:
    enum class State {
        FieldStart,
        Unquoted,
        /// A carriage return in an unquoted field: a line end if a line feed follows.
        UnquotedReturn,
        Quoted,
        /// A quote in a quoted field: a doubled quote, or the field's end.
        QuotedQuote,
        /// A carriage return after a closing quote: only a line feed may follow.
        ClosedReturn,
    };

    std::optional<Refusal> consume(std::string_view bytes, CsvRowSink& sink);
    /// Takes one byte in the current state.
    std::optional<Refusal> step(char byte, CsvRowSink& sink);
    /// The row begins at the current line unless it has begun already.
    void startRow();
    void endField();
    std::optional<Refusal> endRow(CsvRowSink& sink);
    /// The refusal `what` at the field being read.
    Refusal refusal(std::string what) const;

    char delimiter_;
    State state_ = State::FieldStart;
    /// The first bytes while they may still be a byte-order mark.
    std::string lead_;
    bool lookingForMark_ = true;
    CsvRow row_;
    std::string field_;
    /// A byte of the row other than its line end has been read.
    bool rowStarted_ = false;
    long long line_ = 1;
    std::optional<Refusal> refused_;
};

}  // namespace kelvora
