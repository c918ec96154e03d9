// An HTTP/1.1 response from a device asked for its metadata, read as the metadata client reads
// it: in pieces of whatever size the connection gives. The pieces must not matter: fed whole,
// byte by byte or cut anywhere else, the same bytes give the same state, status and body.
//
// Input: a byte choosing the body bound, a byte choosing where the pieces are cut, then the
// bytes of the connection.
#include "FuzzInput.h"
#include "platform/HttpResponseReader.h"

using namespace quarrow;
using State = HttpResponseReader::State;

namespace {

struct Outcome {
    State state;
    int status;
    std::string body;
    bool operator==(const Outcome&) const = default;
};

Outcome Read(std::string_view connection, size_t maxBody, uint8_t cut) {
    HttpResponseReader reader(maxBody);
    size_t piece = 0;
    while (!connection.empty()) {
        const size_t length = cut == 0 ? connection.size() : 1 + (cut * 7 + piece * 13) % cut;
        const State state = reader.Feed(connection.substr(0, length));
        FUZZ_CHECK(state == reader.Current());
        connection.remove_prefix(std::min(length, connection.size()));
        ++piece;
    }
    const State state = reader.End();
    FUZZ_CHECK(state != State::Reading);
    if (state == State::Complete) {
        FUZZ_CHECK(reader.Status() >= 100 && reader.Status() <= 999);
        FUZZ_CHECK(reader.Body().size() <= maxBody);
    }
    return {state, reader.Status(), reader.Body()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader input(fuzz::Bytes(data, size));
    const size_t maxBody = input.Byte() % 2 == 0 ? 64 * 1024 : input.Rest().size() / 4;
    const uint8_t cut = input.Byte();
    const std::string_view connection = input.Rest();

    const Outcome whole = Read(connection, maxBody, 0);
    const Outcome cutUp = Read(connection, maxBody, cut);
    // The body read so far is only asked for once the response is whole.
    FUZZ_CHECK(whole.state == cutUp.state);
    FUZZ_CHECK(whole.status == cutUp.status || whole.state != State::Complete);
    FUZZ_CHECK(whole.body == cutUp.body || whole.state != State::Complete);
    return 0;
}
