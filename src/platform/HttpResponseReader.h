#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarrow {

// Reads one HTTP/1.1 response from the bytes of a connection as they arrive, in pieces of any
// size: the status line and headers, then the body by its Content-Length, by chunked transfer
// coding or to the end of the connection. Interim 1xx responses are passed over. The response
// comes from another computer, so every part is bounded: the head (and the trailers) at 16 KiB,
// a chunk-size line at 1 KiB, the body at maxBodyBytes. Anything HTTP/1.1 does not allow, or a
// transfer coding other than chunked, makes the response Malformed; the reader never throws.
class HttpResponseReader {
public:
    enum class State {
        Reading,   // more bytes are needed
        Complete,  // the whole response has come; later bytes are ignored
        Malformed, // broke the protocol or the bounds of its head
        TooLarge,  // the body runs past maxBodyBytes
        Truncated, // the connection ended before the response did
    };

    explicit HttpResponseReader(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

    // The next bytes of the connection; the state after them. Once the state is no longer
    // Reading it stays as it is.
    State Feed(std::string_view bytes);
    // The connection ended: a body read to the end of the connection is Complete there.
    State End();

    [[nodiscard]] State Current() const { return state_; }
    // The final status code, once the status line has come; 0 before.
    [[nodiscard]] int Status() const { return status_; }
    // The body as far as it has come (all of it once Complete), without its framing.
    [[nodiscard]] const std::string& Body() const { return body_; }
    std::string TakeBody() { return std::move(body_); }

private:
    enum class Phase {
        StatusLine,
        Headers,
        LengthBody,
        CloseBody,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers
    };

    void Advance();
    // The next line without its line end, or nothing while its end has not come. `used` counts
    // the bytes of the section it belongs to; a section longer than limit is Malformed.
    bool NextLine(std::size_t limit, std::size_t& used, std::string_view& line);
    bool ReadStatusLine(std::string_view line);
    bool ReadHeader(std::string_view line);
    bool ReadChunkSize(std::string_view line);
    void StartBody();
    // Moves up to `wanted` bytes of what has come into the body.
    std::size_t TakeBodyBytes(std::size_t wanted);
    void Finish(State state) { state_ = state; }

    std::size_t maxBodyBytes_;
    State state_ = State::Reading;
    Phase phase_ = Phase::StatusLine;
    std::string pending_; // bytes received and not yet read; read_ of them are read
    std::size_t read_ = 0;
    std::size_t headBytes_ = 0; // of the current head, or of the trailers
    std::size_t remaining_ = 0; // bytes of the body or the current chunk still to come
    int status_ = 0;
    bool chunked_ = false;
    bool hasLength_ = false;
    bool hasTransferEncoding_ = false;
    std::size_t length_ = 0;
    std::string body_;
};

} // namespace quarrow
