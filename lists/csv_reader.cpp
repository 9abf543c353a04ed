/*
 * Parses CSV byte by byte, so the rows do not depend on how the input is cut into pieces. feed()
 * holds back what may be a byte-order mark and sends the rest through consume() to step(), a state
 * machine that gathers a field, adds it to the row at a delimiter and hands the row to the sink at
 * a line end. finish() must come after the last feed(), for a row without a line end. A refusal
 * met in consume() is kept, and later calls return it again.
 */
#include "lists/csv_reader.h"

#include <algorithm>

#include "lists/input_place.h"

namespace kelvora {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr char quote = '"';
constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';

}  // namespace

std::optional<Refusal> CsvReader::feed(std::string_view bytes, CsvRowSink& sink) {
    if (refused_)
        return refused_;
    if (lookingForMark_) {
        // Takes only the bytes still missing from a mark, which may arrive one at a time. While
        // they match its beginning they wait; at the first mismatch they are read as data.
        const std::size_t wanted = std::min(bytes.size(), byteOrderMark.size() - lead_.size());
        lead_.append(bytes.substr(0, wanted));
        bytes.remove_prefix(wanted);
        if (lead_.size() < byteOrderMark.size() && byteOrderMark.starts_with(lead_))
            return std::nullopt;
        lookingForMark_ = false;
        const std::string lead = lead_ == byteOrderMark ? std::string() : std::move(lead_);
        if (std::optional<Refusal> refused = consume(lead, sink))
            return refused;
    }
    return consume(bytes, sink);
}

std::optional<Refusal> CsvReader::finish(CsvRowSink& sink) {
    if (refused_)
        return refused_;
    if (lookingForMark_) {
        lookingForMark_ = false;
        // Input that ended inside a possible mark, such as the two bytes EF BB, was data after
        // all.
        if (std::optional<Refusal> refused = consume(lead_, sink))
            return refused;
    }
    if (state_ == State::Quoted)
        return refused_ = refusal("a quoted field is not closed before the end of the input");
    // After a final line end no row is open, so no empty one is added.
    if (!rowStarted_)
        return std::nullopt;
    return endRow(sink);
}

std::optional<Refusal> CsvReader::consume(std::string_view bytes, CsvRowSink& sink) {
    for (const char byte : bytes) {
        if (std::optional<Refusal> refused = step(byte, sink))
            return refused_ = std::move(refused);
    }
    return std::nullopt;
}

std::optional<Refusal> CsvReader::step(char byte, CsvRowSink& sink) {
    // A line end alone does not start a row, which is how an empty line comes to have no fields.
    if (byte != lineFeed && byte != carriageReturn)
        startRow();
    switch (state_) {
        case State::FieldStart:
            if (byte == quote) {
                state_ = State::Quoted;
                return std::nullopt;
            }
            // The first byte is then handled like any other of the field; a delimiter here gives
            // an empty field.
            state_ = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (byte == delimiter_) {
                endField();
            } else if (byte == lineFeed) {
                return endRow(sink);
            } else if (byte == carriageReturn) {
                state_ = State::UnquotedReturn;
            } else {
                field_ += byte;
            }
            return std::nullopt;
        case State::UnquotedReturn:
            if (byte == lineFeed)
                return endRow(sink);
            // The carriage return was data, so it goes into the field and `byte` is taken again as
            // unquoted, one call deep. The row is started here because a line may open with two
            // carriage returns, neither of which starts it above.
            startRow();
            field_ += carriageReturn;
            state_ = State::Unquoted;
            return step(byte, sink);
        case State::Quoted:
            if (byte == quote) {
                state_ = State::QuotedQuote;
                return std::nullopt;
            }
            if (byte == lineFeed)
                ++line_;
            field_ += byte;
            return std::nullopt;
        case State::QuotedQuote:
            if (byte == quote) {
                field_ += quote;
                state_ = State::Quoted;
            } else if (byte == delimiter_) {
                endField();
            } else if (byte == lineFeed) {
                return endRow(sink);
            } else if (byte == carriageReturn) {
                state_ = State::ClosedReturn;
            } else {
                return refusal("text after the closing quote");
            }
            return std::nullopt;
        case State::ClosedReturn:
            if (byte == lineFeed)
                return endRow(sink);
            return refusal("text after the closing quote");
    }
    return std::nullopt;
}

void CsvReader::startRow() {
    if (rowStarted_)
        return;
    rowStarted_ = true;
    row_.line = line_;
}

void CsvReader::endField() {
    row_.fields.push_back(std::move(field_));
    // A moved-from string has no specified content, so it is emptied before the next field.
    field_.clear();
    state_ = State::FieldStart;
}

// A started row always has a last field to close, so "a," gives two, the second empty. An empty
// line never went through startRow() and gets its number here.
std::optional<Refusal> CsvReader::endRow(CsvRowSink& sink) {
    if (rowStarted_)
        endField();
    else
        row_.line = line_;
    ++line_;
    state_ = State::FieldStart;
    rowStarted_ = false;
    // The sink is lent the row, whose fields are cleared right after, so it must copy what it
    // keeps.
    std::optional<Refusal> refused = sink.take(row_);
    row_.fields.clear();
    return refused;
}

// Names the line the row starts on and the field being read, counted from 1.
Refusal CsvReader::refusal(std::string what) const {
    return {inputPlace(row_.line, row_.fields.size() + 1) + ": " + std::move(what)};
}

}  // namespace kelvora
