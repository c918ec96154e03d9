/*
 * Parses an HTTP/1.x response incrementally from bytes fed in any split. Feed appends them to
 * pending_, and Advance walks a phase machine: the status line, the headers, then a body framed by
 * Content-Length, by chunks or by the connection closing, then trailers. Feed then drops what was
 * consumed. Advance returns when a phase needs more bytes than are pending, so the next Feed
 * resumes it, and End reports whether the stream's close finished the response. Once state_ leaves
 * Reading, every later call returns it unchanged, and body_ never grows past maxBodyBytes_.
 */
#include "platform/HttpResponseReader.h"

#include "resources/TextCompare.h"

#include <algorithm>
#include <limits>

namespace quarrow {
namespace {

// The status line and headers of one response share this budget; the trailers get a fresh one of
// the same size.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Each chunk-size line, extensions and line ending included, has its own budget of this many
// bytes.
constexpr std::size_t kMaxChunkLineBytes = 1024;
// Both number parsers stick at this value on overflow, so an oversized length always fails the cap
// checks instead of wrapping.
constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A character of a header name (RFC 9110 token).
bool IsTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Control characters other than a tab have no place in a status line or a header.
bool HasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
    });
}

// Decimal digits, saturating: a length too large to hold is as refused as any above the cap.
bool ParseDecimal(std::string_view text, std::size_t& value) {
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
        std::size_t digit = static_cast<std::size_t>(c - '0');
        // Once value * 10 + digit would pass kSaturated, value becomes kSaturated and stays there,
        // because the test keeps holding; "123" steps 1, 12, 123.
        value = value > (kSaturated - digit) / 10 ? kSaturated : value * 10 + digit;
    }
    return true;
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// read_ counts how far Advance consumed pending_; erasing that prefix afterwards keeps a partial
// line or chunk for the next call.
HttpResponseReader::State HttpResponseReader::Feed(std::string_view bytes) {
    if (state_ != State::Reading)
        return state_;
    pending_.append(bytes);
    Advance();
    pending_.erase(0, read_);
    read_ = 0;
    return state_;
}

// Only a body delimited by the connection's close ends cleanly at end of stream; closing mid-head,
// mid-chunk or short of Content-Length is Truncated.
HttpResponseReader::State HttpResponseReader::End() {
    if (state_ == State::Reading)
        Finish(phase_ == Phase::CloseBody ? State::Complete : State::Truncated);
    return state_;
}

// Each phase either consumes input and moves on, returns to wait for more bytes, or calls Finish,
// whose state change ends the loop.
void HttpResponseReader::Advance() {
    std::string_view line;
    while (state_ == State::Reading) {
        switch (phase_) {
        case Phase::StatusLine:
            if (!NextLine(kMaxHeadBytes, headBytes_, line))
                return;
            if (!ReadStatusLine(line))
                return Finish(State::Malformed);
            phase_ = Phase::Headers;
            break;
        case Phase::Headers:
            if (!NextLine(kMaxHeadBytes, headBytes_, line))
                return;
            if (line.empty())
                StartBody();
            else if (!ReadHeader(line))
                return Finish(State::Malformed);
            break;
        case Phase::LengthBody:
            // On hitting the cap TakeBodyBytes returns 0 and has already finished as TooLarge.
            // With Content-Length 0 the phase completes at once.
            remaining_ -= TakeBodyBytes(remaining_);
            if (remaining_ > 0)
                return;
            Finish(State::Complete);
            break;
        case Phase::CloseBody:
            // Everything up to End belongs to the body, so only End can complete it.
            TakeBodyBytes(kSaturated);
            return;
        case Phase::ChunkSize: {
            // A fresh counter per line gives each chunk-size line its own kMaxChunkLineBytes.
            std::size_t used = 0;
            if (!NextLine(kMaxChunkLineBytes, used, line))
                return;
            if (!ReadChunkSize(line))
                return;
            break;
        }
        case Phase::ChunkData:
            remaining_ -= TakeBodyBytes(remaining_);
            if (remaining_ > 0)
                return;
            phase_ = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd: {
            std::size_t used = 0;
            // A limit of 2 admits only CR LF or a bare LF after chunk data: "x\n" is a non-empty
            // line, and "x\r\n" is too long.
            if (!NextLine(2, used, line))
                return;
            if (!line.empty())
                return Finish(State::Malformed);
            phase_ = Phase::ChunkSize;
            break;
        }
        case Phase::Trailers:
            // Trailer fields are read past: nothing here needs them.
            if (!NextLine(kMaxHeadBytes, headBytes_, line))
                return;
            if (line.empty())
                Finish(State::Complete);
            break;
        }
    }
}

// The length check runs before the LF is found, so an overlong line fails as soon as its bytes
// arrive. used accumulates across the calls that share it.
bool HttpResponseReader::NextLine(std::size_t limit, std::size_t& used, std::string_view& line) {
    std::string_view rest = std::string_view(pending_).substr(read_);
    auto end = rest.find('\n');
    std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    if (used + length > limit) {
        Finish(State::Malformed);
        return false;
    }
    if (end == std::string_view::npos)
        return false;
    used += length;
    read_ += length;
    line = rest.substr(0, end);
    // Lines end in CR LF; a bare LF is taken too, as HTTP/1.1 asks of a tolerant reader.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return true;
}

bool HttpResponseReader::ReadStatusLine(std::string_view line) {
    // "HTTP/1.x 200 Reason": the reason may be empty, and its space missing with it.
    constexpr std::string_view kVersion = "HTTP/1.";
    // At least 12 bytes, as in "HTTP/1.1 200": the seven-byte prefix, the version digit, a space
    // and a three-digit code.
    if (HasControlCharacters(line) || line.size() < kVersion.size() + 5 ||
        !line.starts_with(kVersion) || !IsDigit(line[kVersion.size()]) ||
        line[kVersion.size() + 1] != ' ')
        return false;
    std::string_view code = line.substr(kVersion.size() + 2, 3);
    std::string_view after = line.substr(kVersion.size() + 5);
    if (!std::all_of(code.begin(), code.end(), IsDigit) || code[0] < '1' || code[0] > '5' ||
        (!after.empty() && after.front() != ' '))
        return false;
    // "HTTP/1.1 404 Not Found" yields 404.
    status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    return true;
}

bool HttpResponseReader::ReadHeader(std::string_view line) {
    auto colon = line.find(':');
    // A line starting with whitespace would continue the last one (obsolete line folding).
    if (colon == std::string_view::npos || colon == 0 || HasControlCharacters(line) ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     IsTokenCharacter))
        return false;
    std::string_view name = line.substr(0, colon);
    std::string_view value = Trimmed(line.substr(colon + 1));
    // Repeated Content-Length headers pass only with equal values; a differing one makes the
    // response Malformed.
    if (EqualsNoCase(name, "Content-Length")) {
        std::size_t length = 0;
        if (!ParseDecimal(value, length) || (hasLength_ && length != length_))
            return false;
        hasLength_ = true;
        length_ = length;
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
        // Only chunked, alone: no other coding is asked for or undone here.
        if (hasTransferEncoding_ || !EqualsNoCase(value, "chunked"))
            return false;
        hasTransferEncoding_ = true;
        chunked_ = true;
    }
    return true;
}

void HttpResponseReader::StartBody() {
    // Status 1xx: per-response state is reset, so the next status line and its headers get a fresh
    // head budget.
    if (status_ < 200) {
        // An interim response: the real one follows. Switching protocols was never asked for.
        if (status_ == 101)
            return Finish(State::Malformed);
        phase_ = Phase::StatusLine;
        headBytes_ = 0;
        status_ = 0;
        chunked_ = hasLength_ = hasTransferEncoding_ = false;
        length_ = 0;
        return;
    }
    // These responses end at their blank line, whatever their length headers say.
    if (status_ == 204 || status_ == 304)
        return Finish(State::Complete);
    headBytes_ = 0;
    // Chunked framing wins when Transfer-Encoding and Content-Length both came.
    if (chunked_) {
        phase_ = Phase::ChunkSize;
    } else if (hasLength_) {
        // A declared length over the cap fails before any body byte is read.
        if (length_ > maxBodyBytes_)
            return Finish(State::TooLarge);
        remaining_ = length_;
        phase_ = Phase::LengthBody;
    } else {
        phase_ = Phase::CloseBody;
    }
}

bool HttpResponseReader::ReadChunkSize(std::string_view line) {
    // "1a2b" and optionally ";name=value" extensions, which mean nothing here.
    std::size_t size = 0;
    std::size_t digits = 0;
    // Hex digits saturate like ParseDecimal; "1a;x=y" gives size 26 and leaves ";x=y" as the
    // extension.
    for (; digits < line.size() && HexValue(line[digits]) >= 0; ++digits) {
        std::size_t digit = static_cast<std::size_t>(HexValue(line[digits]));
        size = size > (kSaturated - digit) / 16 ? kSaturated : size * 16 + digit;
    }
    std::string_view rest = Trimmed(line.substr(digits));
    if (digits == 0 || (!rest.empty() && rest.front() != ';') || HasControlCharacters(rest)) {
        Finish(State::Malformed);
        return false;
    }
    if (size == 0) {
        phase_ = Phase::Trailers;
        return true;
    }
    // body_ never exceeds maxBodyBytes_, so this subtraction cannot wrap, and a chunk that cannot
    // fit fails before its data.
    if (size > maxBodyBytes_ - body_.size()) {
        Finish(State::TooLarge);
        return false;
    }
    remaining_ = size;
    phase_ = Phase::ChunkData;
    return true;
}

std::size_t HttpResponseReader::TakeBodyBytes(std::size_t wanted) {
    // This takes at most what is pending past read_. When that would pass the cap, the whole take
    // is refused, not cut short.
    std::size_t taken = std::min(wanted, pending_.size() - read_);
    if (body_.size() + taken > maxBodyBytes_) {
        Finish(State::TooLarge);
        return 0;
    }
    body_.append(pending_, read_, taken);
    read_ += taken;
    return taken;
}

} // namespace quarrow
